// Stands in for the user at every modal dialog: the dialog is never shown,
// what it would have asked is recorded, and it returns a set answer at once.
#pragma once

#include <wx/modalhook.h>
#include <wx/string.h>

#include <functional>
#include <vector>

namespace testsupport {

/// Records every modal dialog opened while it exists and answers `answer`.
class ModalRecorder : public wxModalDialogHook {
public:
    struct Shown {
        /// Whether the dialog was a message box; the fields below are its own.
        bool messageBox;
        wxString caption;
        wxString message;
        long style;  // the message box style (wxYES_NO, wxICON_..., ...); 0 otherwise
    };

    explicit ModalRecorder(int answer = wxID_OK);
    ~ModalRecorder() override;
    ModalRecorder(const ModalRecorder&) = delete;
    ModalRecorder& operator=(const ModalRecorder&) = delete;

    /// The id every dialog returns from ShowModal.
    int answer;
    /// Called with each dialog before it is answered, to look inside it.
    std::function<void(wxDialog*)> inspect;
    /// Every dialog in the order they were opened.
    std::vector<Shown> shown;

protected:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog*) override {}
};

}  // namespace testsupport
