#pragma once

#include <wx/dialog.h>

/// The small modal About box: icon, title, version, OK.
class AboutDialog : public wxDialog {
public:
    explicit AboutDialog(wxWindow* parent);
};
