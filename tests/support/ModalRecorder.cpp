/*
 * Records each modal dialog the hook intercepts and answers it at once. Message boxes are kept
 * with their caption, message and style; other dialogs only with their title.
 */
#include "ModalRecorder.h"

#include <wx/dialog.h>
#include <wx/msgdlg.h>

namespace testsupport {

ModalRecorder::ModalRecorder(int answerId) : answer(answerId) { Register(); }

ModalRecorder::~ModalRecorder() { Unregister(); }

int ModalRecorder::Enter(wxDialog* dialog) {
    if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
        shown.push_back({true, box->GetCaption(), box->GetMessage(), box->GetMessageDialogStyle()});
    else
        shown.push_back({false, dialog->GetTitle(), wxString(), 0});
    if (inspect) inspect(dialog);
    return answer;
}

}  // namespace testsupport
