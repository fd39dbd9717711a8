// The yardstick of the whole-program benchmark: the least a wxGTK program
// of this kind does. A tray icon, the Chinese locale, and one borderless
// frame with two labels of Chinese text, 24 pt bold and 9 pt.
#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/bmpbndl.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/icon.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/taskbar.h>

namespace {

wxIcon TrayImage() {
    wxBitmap bitmap(16, 16);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(0x04, 0x9F, 0xF1)));
        dc.Clear();
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}

class BareApp : public wxApp {
public:
    bool OnInit() override {
        locale_.Init(wxLANGUAGE_CHINESE_SIMPLIFIED, wxLOCALE_DONT_LOAD_DEFAULT);

        tray_ = new wxTaskBarIcon;
        tray_->SetIcon(TrayImage(), wxEmptyString);

        auto* frame = new wxFrame(nullptr, wxID_ANY, wxEmptyString, wxDefaultPosition,
                                  wxDefaultSize, wxBORDER_NONE | wxFRAME_TOOL_WINDOW);
        frame->SetBackgroundColour(wxColour(0xD1, 0xF0, 0xEF));
        auto* big = new wxStaticText(frame, wxID_ANY, wxString::FromUTF8("十二月 十五"));
        big->SetFont(wxFontInfo(24).Bold());
        auto* small = new wxStaticText(frame, wxID_ANY, wxString::FromUTF8("乙巳年 冬月廿五 大雪"));
        small->SetFont(wxFontInfo(9));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(big, wxSizerFlags().Border(wxALL, 10));
        sizer->Add(small, wxSizerFlags().Border(wxALL, 10));
        frame->SetSizerAndFit(sizer);
        frame->Show();
        return true;
    }

    int OnExit() override {
        delete tray_;
        return wxApp::OnExit();
    }

private:
    wxLocale locale_;
    wxTaskBarIcon* tray_ = nullptr;
};

}  // namespace

wxIMPLEMENT_APP(BareApp);
