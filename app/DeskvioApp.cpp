#include "DeskvioApp.h"

#include "app/DeskvioDialog.h"
#include "app/OrderlyExit.h"
#include "core/ShippedFiles.h"
#include "platform/SessionSignals.h"

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/socket.h>
#include <wx/stdpaths.h>
#include <wx/translation.h>
#include <wx/weakref.h>


wxIMPLEMENT_APP(DeskvioApp);

namespace {
// Empty before the dialog exists and again once it is destroyed.
wxWeakRef<DeskvioDialog> mainDialog;
bool terminationRequested = false;
}

bool DeskvioApp::OnInit() {
    // First of all, so that a session ending during start-up is not lost.
    HandleTerminationSignals(&DeskvioApp::OnTerminationSignal);
    // Error boxes as usual, on standard error once the program is ending.
    delete wxLog::SetActiveTarget(new ExitAwareLog);

    // The base name names every file of the program.
    AppPaths paths;
    paths.baseName = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetName();

    // Chinese texts through the catalogue named after the program: from the
    // working folder (".", then "lang"), else where the install put it. The
    // toolkit's own catalogue (the captions of its message boxes, its stock
    // buttons) goes with it, and first, so that the program's, added after
    // it, has the last word where both translate a text. Without the
    // program's, every text stays English.
    {
        wxLogNull quiet;  // a missing locale or catalogue leaves the English texts
        locale_.Init(wxLANGUAGE_CHINESE_SIMPLIFIED, wxLOCALE_DONT_LOAD_DEFAULT);
        for (const wxString& folder :
             ShippedFileFolders(wxStandardPaths::Get().GetExecutablePath(), ShippedKind::Catalogues))
            wxLocale::AddCatalogLookupPathPrefix(folder);
        if (wxTranslations* translations = wxTranslations::Get()) {
            const wxArrayString ours = translations->GetAvailableTranslations(paths.baseName);
            const wxString language = locale_.GetCanonicalName();
            if (!language.empty() && (ours.Index(language) != wxNOT_FOUND ||
                                      ours.Index(language.BeforeFirst('_')) != wxNOT_FOUND))
                translations->AddStdCatalog();
        }
        locale_.AddCatalog(paths.baseName);
    }

    paths.title = _("Tessivar");
    SetAppDisplayName(paths.title);
    SetAppPaths(paths);

    wxSocketBase::Initialize();
    wxInitAllImageHandlers();

    mainDialog = new DeskvioDialog(nullptr);
    SetTopWindow(mainDialog);
    mainDialog->ShowMainWindows(true);
    if (terminationRequested)  // asked to end while starting: it ends once the loop runs
        mainDialog->RequestExit();
    return true;
}

void DeskvioApp::OnTerminationSignal() {
    if (mainDialog)
        mainDialog->RequestExit();
    else
        terminationRequested = true;
}
