/*
 * Builds the About box as one centred vertical column: the program icon from the resource archive,
 * the title from the shared app paths, a fixed version text, a full-width rule and a default OK
 * button. It then fits the window to that column and centres it on the screen.
 */
#include "AboutDialog.h"

#include "app/DeskvioDialog.h"
#include "core/ResourceArchive.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>

AboutDialog::AboutDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("About"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "ID_ABOUT") {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // One set of flags, centred with a 5-pixel border all round, serves every row except the rule,
    // which expands to the full width instead.
    const wxSizerFlags centred = wxSizerFlags().Center().Border(wxALL, 5);
    sizer->Add(new wxStaticBitmap(this, wxID_ANY, wxBitmap(LoadImage(resourceBase, "Deskvio32.ico")),
                                  wxDefaultPosition, wxDefaultSize, 0, "ID_STATICBITMAP1"),
               centred);
    sizer->Add(new wxStaticText(this, wxID_ANY, GetAppPaths().title, wxDefaultPosition,
                                wxDefaultSize, 0, "ID_STATICTEXT_TITLE"),
               centred);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("Version ") + "1.0.5.32", wxDefaultPosition,
                                wxDefaultSize, 0, "ID_STATICTEXT_VERSION"),
               centred);
    sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL,
                                "ID_STATICLINE1"),
               wxSizerFlags().Expand().Border(wxALL, 5));
    auto* ok = new wxButton(this, wxID_OK, _("OK"), wxDefaultPosition, wxDefaultSize, 0,
                            wxDefaultValidator, "ID_BUTTON_OK");
    // As the default button it answers Enter, and its wxID_OK id ends the modal loop.
    ok->SetDefault();
    sizer->Add(ok, centred);
    // As narrow as its texts, the box left the window manager no room for its title.
    sizer->SetMinSize(FromDIP(wxSize(240, -1)));
    SetSizerAndFit(sizer);
    CentreOnScreen();
}
