#pragma once

#include <wx/app.h>
#include <wx/intl.h>

class DeskvioDialog;

/// The application object: locale, paths, and the one hidden main dialog.
class DeskvioApp : public wxApp {
public:
    bool OnInit() override;

private:
    /// Ends the program as the tray's "Exit" does (logout, shutdown, Ctrl+C).
    static void OnTerminationSignal();

    wxLocale locale_;
};

wxDECLARE_APP(DeskvioApp);
