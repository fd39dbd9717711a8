#include "tray/TaskBarBaloon.h"

#include "core/MainController.h"
#include "platform/WindowRole.h"
#include "tray/BalloonPlacement.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

namespace {

// The pointer may wander this far from where the balloon appeared.
constexpr int kWatchSquare = 32;

}  // namespace

const long TaskBarBaloon::ID_PANEL1 = wxNewId();
const long TaskBarBaloon::ID_STATICTEXT1 = wxNewId();
const long TaskBarBaloon::ID_PANEL2 = wxNewId();
const long TaskBarBaloon::ID_STATICTEXT2 = wxNewId();
const long TaskBarBaloon::ID_TIMER1 = wxNewId();

wxBEGIN_EVENT_TABLE(TaskBarBaloon, wxFrame)
    EVT_TIMER(TaskBarBaloon::ID_TIMER1, TaskBarBaloon::OnWatch)
wxEND_EVENT_TABLE()

TaskBarBaloon::TaskBarBaloon(MainController* controller, const Clock& clock)
    : controller_(controller), clock_(clock) {
    // The shaped-frame style is kept, but no shape is ever applied.
    Create(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
           wxBORDER_NONE | wxSTAY_ON_TOP | wxFRAME_SHAPED | wxFRAME_NO_TASKBAR, "id");
    SetWindowRole(this, "balloon");
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));

    // Alignment flags would be ignored beside wxEXPAND (and the toolkit asserts on them).
    wxBoxSizer* frameSizer = new wxBoxSizer(wxVERTICAL);

    titlePanel_ = new wxPanel(this, ID_PANEL1, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL,
                              "ID_PANEL1");
    titlePanel_->SetBackgroundColour(wxColour("#049FF1"));
    wxBoxSizer* titleSizer = new wxBoxSizer(wxVERTICAL);
    titleText_ = new wxStaticText(titlePanel_, ID_STATICTEXT1, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, 0, "ID_STATICTEXT1");
    titleText_->SetForegroundColour(*wxWHITE);
    titleSizer->Add(titleText_, 1, wxALL | wxEXPAND, 5);
    titlePanel_->SetSizer(titleSizer);
    titleSizer->Fit(titlePanel_);
    titleSizer->SetSizeHints(titlePanel_);
    frameSizer->Add(titlePanel_, 0, wxEXPAND, 0);

    bodyPanel_ = new wxPanel(this, ID_PANEL2, wxDefaultPosition, wxSize(148, 51), wxTAB_TRAVERSAL,
                             "ID_PANEL2");
    bodyPanel_->SetBackgroundColour(wxColour("#D1F0EF"));
    wxBoxSizer* bodySizer = new wxBoxSizer(wxVERTICAL);
    bodyText_ = new wxStaticText(bodyPanel_, ID_STATICTEXT2, wxEmptyString, wxDefaultPosition,
                                 wxDefaultSize, 0, "ID_STATICTEXT2");
    bodyText_->SetForegroundColour(wxColour(0, 0, 255));
    bodySizer->Add(bodyText_, 1, wxALL | wxEXPAND, 5);
    bodyPanel_->SetSizer(bodySizer);
    bodySizer->SetSizeHints(bodyPanel_);
    frameSizer->Add(bodyPanel_, 1, wxEXPAND, 0);

    SetSizer(frameSizer);
    frameSizer->Fit(this);
    frameSizer->SetSizeHints(this);

    watch_ = new wxTimer(this, ID_TIMER1);
}

TaskBarBaloon::~TaskBarBaloon() {
    watch_->Stop();
    delete watch_;
}

void TaskBarBaloon::BuildBalloonText(const wxRect& icon) {
    if (IsShown() || !controller_) return;
    ShowTexts(CurrentTexts(), icon);
}

void TaskBarBaloon::BuildBalloonText(const BalloonSettings& settings,
                                     BalloonAddressSource* addresses, const wxRect& icon) {
    // While shown, the text stays the one composed when it appeared.
    if (IsShown()) return;
    ShowTexts(ComposeTexts(settings, addresses), icon);
}

void TaskBarBaloon::ShowTexts(const BalloonTexts& texts, const wxRect& icon) {
    SetBalloonTitle(texts.title);
    SetBalloonText(texts.body);
    FitBalloon();
    ShowBalloon(1, icon);
}

BalloonTexts TaskBarBaloon::CurrentTexts(TimeShown shown) const {
    BalloonSettings settings;
    if (!controller_) return ComposeTexts(settings, nullptr, shown);
    settings.showLocalIp = controller_->ShowLocalIp();
    settings.showMac = controller_->ShowMac();
    settings.showInternetIp = controller_->ShowInternetIp();
    settings.showOtherInfo = controller_->ShowOtherInfo();
    if (CIpInfo* info = controller_->IpInfo()) {
        CIpInfoBalloonSource addresses(*info);
        return ComposeTexts(settings, &addresses, shown);
    }
    return ComposeTexts(settings, nullptr, shown);
}

BalloonTexts TaskBarBaloon::ComposeTexts(const BalloonSettings& settings,
                                         BalloonAddressSource* addresses, TimeShown shown) const {
    return {BalloonTitle(wxTheApp->GetAppDisplayName()),
            BalloonBody(clock_.Now(), settings, addresses, controller_ ? controller_->Holidays() : nullptr,
                        shown)};
}

void TaskBarBaloon::SetBalloonTitle(const wxString& title) {
    titleText_->SetLabelText(title);
}

void TaskBarBaloon::SetBalloonText(const wxString& text) {
    SetClientSize(10, 10);
    // Shown as it stands: an "&" in an address is no mnemonic.
    bodyText_->SetLabelText(text);
}

void TaskBarBaloon::FitBalloon() {
    const wxSize title = titleText_->GetBestSize();
    const wxSize body = bodyText_->GetBestSize();
    // Each text has a 5-pixel border on every side inside its panel.
    SetClientSize(std::max(title.x, body.x) + 10, title.y + body.y + 20);
    Layout();
}

void TaskBarBaloon::ShowBalloon(int seconds, const wxRect& icon) {
    // The corner of the screen the pointer (and so the tray icon) is on.
    int index = wxDisplay::GetFromPoint(wxGetMousePosition());
    if (index == wxNOT_FOUND) index = 0;
    const wxRect area = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    // Over the icon, the balloon would take the clicks meant for it.
    Move(BalloonPosition(area, GetSize(), icon));
    // A balloon must not take the focus from the window the user works in.
    ShowWithoutActivating();
    anchor_ = wxGetMousePosition();
    watch_->Start(seconds * 1000, wxTIMER_CONTINUOUS);
}

void TaskBarBaloon::OnWatch(wxTimerEvent&) {
    const wxRect square(anchor_.x - kWatchSquare / 2, anchor_.y - kWatchSquare / 2, kWatchSquare,
                        kWatchSquare);
    if (square.Contains(wxGetMousePosition())) return;
    Hide();
    watch_->Stop();
}
