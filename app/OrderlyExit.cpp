#include "app/OrderlyExit.h"

#include "platform/NestedLoops.h"

#include <wx/dialog.h>
#include <wx/log.h>

#include <algorithm>
#include <cstdio>

OrderlyExit::OrderlyExit(std::function<void()> close) : close_(std::move(close)), step_(this) {
    Bind(wxEVT_TIMER, &OrderlyExit::OnStep, this, step_.GetId());
    Register();
}

OrderlyExit::~OrderlyExit() {
    step_.Stop();
    Unregister();
}

void OrderlyExit::Request() {
    if (requested_) return;
    requested_ = true;
    if (auto* log = dynamic_cast<ExitAwareLog*>(wxLog::GetActiveTarget()))
        log->SendToStandardError();
    // Never acts from the caller's stack: the request may come from a menu
    // handler or a signal dispatched inside a nested loop.
    step_.Start(kStepMs);
}

int OrderlyExit::Enter(wxDialog* dialog) {
    if (requested_) return wxID_CANCEL;
    modal_.emplace_back(dialog);
    return wxID_NONE;
}

void OrderlyExit::Exit(wxDialog* dialog) {
    auto it = std::find_if(modal_.rbegin(), modal_.rend(),
                           [dialog](const wxWeakRef<wxDialog>& d) { return d.get() == dialog; });
    if (it != modal_.rend()) modal_.erase(std::next(it).base());
}

void OrderlyExit::OnStep(wxTimerEvent&) {
    if (closed_) {
        step_.Stop();
        return;
    }
    if (InNestedLoop()) {
        EndInnermostLoop();
        return;
    }
    step_.Stop();
    closed_ = true;
    close_();
}

wxDialog* OrderlyExit::InnermostDialog() {
    // Another hook may have answered a dialog before it ran; such a dialog
    // never shows and is forgotten here.
    while (!modal_.empty()) {
        wxDialog* dialog = modal_.back().get();
        if (dialog && (dialog->IsModal() || NativeDialogShowing(dialog))) return dialog;
        modal_.pop_back();
    }
    return nullptr;
}

void OrderlyExit::EndInnermostLoop() {
    // A menu is always the innermost loop while it is open.
    if (CancelPopupMenus()) return;
    wxDialog* dialog = InnermostDialog();
    if (!dialog) return;  // a loop of another kind: it ends by itself
    if (DismissNativeDialog(dialog)) return;
    if (askedToClose_.get() == dialog) {
        dialog->EndModal(wxID_CANCEL);
        return;
    }
    // First as the user would close it, so the dialog can tidy up.
    askedToClose_ = dialog;
    dialog->Close();
}

// ---- ExitAwareLog -------------------------------------------------------------

namespace {

void WriteToStandardError(const wxString& message) {
    const wxScopedCharBuffer text = message.utf8_str();
    std::fprintf(stderr, "%s\n", text.data());
    std::fflush(stderr);
}

}  // namespace

void ExitAwareLog::SendToStandardError() {
    toStandardError_ = true;
    Flush();
}

void ExitAwareLog::Flush() {
    if (!toStandardError_) {
        wxLogGui::Flush();
        return;
    }
    for (const wxString& message : m_aMessages) WriteToStandardError(message);
    Clear();
}

void ExitAwareLog::DoLogRecord(wxLogLevel level, const wxString& message,
                               const wxLogRecordInfo& info) {
    // What the boxes would have shown: errors, warnings and messages.
    if (toStandardError_ && level <= wxLOG_Message)
        WriteToStandardError(message);
    else
        wxLogGui::DoLogRecord(level, message, info);
}
