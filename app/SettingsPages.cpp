// The pages and controls of the settings dialog.
#include "DeskvioDialog.h"

#include "platform/FontPickerLabel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fontpicker.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/treebook.h>

namespace {

// In grids and rows; `item` in columns, where vertical alignment means nothing.
const wxSizerFlags cell = wxSizerFlags().Border(wxALL, 5).CenterVertical();
const wxSizerFlags item = wxSizerFlags().Border(wxALL, 5);
// `wideCell` keeps the 5-pixel border of `cell` but adds Expand, so a slider or text field in a
// growable column stretches across the width the grid gives it.
const wxSizerFlags wideCell = wxSizerFlags().Border(wxALL, 5).Expand();

// Every colour picker starts black; the colours it shows are put in later, when the held values
// reach the controls. `name` is the window name.
wxColourPickerCtrl* ColourPicker(wxWindow* parent, const char* name) {
    return new wxColourPickerCtrl(parent, wxID_ANY, *wxBLACK, wxDefaultPosition, wxDefaultSize,
                                  wxCLRP_DEFAULT_STYLE, wxDefaultValidator, name);
}

// Starts with no font (wxNullFont); as with the colour pickers, the real font is set when the
// values are shown.
wxFontPickerCtrl* FontPicker(wxWindow* parent, const char* name) {
    // The default style shows the font's description in the font itself;
    // at its own size a calendar's 96 pt background font would not fit a page.
    auto* picker = new wxFontPickerCtrl(parent, wxID_ANY, wxNullFont, wxDefaultPosition,
                                        wxDefaultSize, wxFNTP_DEFAULT_STYLE, wxDefaultValidator, name);
    KeepFontPickerLabelSize(picker);
    return picker;
}

wxStaticText* Label(wxWindow* parent, const wxString& text, const char* name) {
    return new wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0, name);
}

wxCheckBox* Check(wxWindow* parent, const wxString& text, const char* name) {
    return new wxCheckBox(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, 0,
                          wxDefaultValidator, name);
}

// Range 0 to 255 with the thumb at 255, the same value as the "255" text each page places beside
// it, so label and slider agree before any value is shown.
wxSlider* OpacitySlider(wxWindow* parent, const char* name) {
    return new wxSlider(parent, wxID_ANY, 255, 0, 255, wxDefaultPosition, wxDefaultSize,
                        wxSL_HORIZONTAL, wxDefaultValidator, name);
}

// A size asked for is the least a control gets: the desktop's theme and the
// user's language may need more room.
wxSize AtLeast(wxSize size, const wxSize& least) {
    // IncTo raises each dimension on its own: a best size of 60×25 against a least of 74×22 gives
    // 74×25, so a larger theme or a longer translation is never cut down.
    size.IncTo(least);
    return size;
}

// Tab traversal lets the keyboard move through the page's controls; `size`, when given, is only
// the panel's starting size.
wxPanel* Page(wxWindow* parent, const char* name, const wxSize& size = wxDefaultSize) {
    return new wxPanel(parent, wxID_ANY, wxDefaultPosition, size, wxTAB_TRAVERSAL, name);
}

}  // namespace

// Builds the treebook and the row of dialog buttons under it; every control pointer member stays
// null until this has run.
void DeskvioDialog::BuildPages() {
    auto* top = new wxBoxSizer(wxVERTICAL);
    book_ = new wxTreebook(this, wxID_ANY, wxDefaultPosition, wxSize(519, 424), wxBK_DEFAULT,
                           "ID_NOTEBOOK1");
    // The three top-level pages take indexes 0, 1 and 2 here; the sub-pages inserted next push IP
    // Address further down.
    book_->AddPage(BuildNotePage(book_), _("Note"));
    book_->AddPage(BuildCalendarPage(book_), _("Calendar"));
    book_->AddPage(BuildAddressPage(book_), _("IP Address"));
    // Each sub-page goes after the ones already under "Calendar".
    book_->InsertSubPage(1, BuildTitlePage(book_), _("Title"));
    // Index 1 stays the Calendar page through each insert, because a node's sub-pages follow it in
    // the book's order; the final order is Note 0, Calendar 1, Title 2, Week 3, Day 4, IP Address
    // 5.
    book_->InsertSubPage(1, BuildWeekPage(book_), _("Week"));
    book_->InsertSubPage(1, BuildDayPage(book_), _("Day"));
    // Opens the Calendar node so its three sub-pages are visible in the tree without a click.
    book_->ExpandNode(1);
    // The book keeps at least 519×424 even where its best size is smaller, and grows past it when
    // the pages need more.
    book_->SetMinSize(AtLeast(book_->GetBestSize(), wxSize(519, 424)));
    top->Add(book_, wxSizerFlags(1).Expand().Border(wxALL, 5));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    // Each button gets wxID_ANY rather than a standard identifier such as wxID_OK, so the dialog
    // attaches no built-in action to it; what each one does is bound separately.
    const auto button = [this, buttons](const wxString& label, const char* name) {
        auto* b = new wxButton(this, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, name);
        buttons->Add(b, wxSizerFlags().Border(wxALL, 5));
        return b;
    };
    okButton_ = button(_("OK"), "ID_BUTTON_OK");
    defaultButton_ = button(_("Default"), "ID_BUTTON_DEFAULT");
    applyButton_ = button(_("Apply"), "ID_BUTTON_APPLY");
    aboutButton_ = button(_("About"), "ID_BUTTON_ABOUT");
    closeButton_ = button(_("Close"), "ID_BUTTON_CLOSE");
    top->Add(buttons, wxSizerFlags().Center());
    // Installs the sizer and resizes the dialog to what the book and the button row need.
    SetSizerAndFit(top);
}

wxWindow* DeskvioDialog::BuildNotePage(wxWindow* parent) {
    wxPanel* page = Page(parent, "ID_PANEL1");
    auto* box = new wxStaticBoxSizer(wxVERTICAL, page);
    // Three columns with 5-pixel gaps; column 2 grows, giving the slider the spare width.
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->AddGrowableCol(2);
    // Controls are created in the static box itself, not in the page, as the box sizer expects of
    // what it holds.
    wxWindow* area = box->GetStaticBox();

    grid->Add(Label(area, _("Window Opacity:"), "ID_STATICTEXT5"), cell);
    noteOpacityLabel_ = Label(area, "255", "ID_STATICTEXT6");
    grid->Add(noteOpacityLabel_, cell);
    // Row 1 holds caption, current value and slider; row 2 caption, text colour and background
    // colour; row 3 caption and font, its third cell left empty as the last row.
    noteOpacitySlider_ = OpacitySlider(area, "ID_SLIDER_NOTES");
    grid->Add(noteOpacitySlider_, wideCell);

    grid->Add(Label(area, _("Text Colour:"), "ID_STATICTEXT7"), cell);
    noteFgPicker_ = ColourPicker(area, "ID_TEXTCOLOUR_CHANGE");
    grid->Add(noteFgPicker_, cell);
    noteBgPicker_ = ColourPicker(area, "ID_BGCOLOUR_CHANGE");
    grid->Add(noteBgPicker_, cell);

    grid->Add(Label(area, _("Text Font:"), "ID_STATICTEXT4"), cell);
    noteFontPicker_ = FontPicker(area, "ID_TEXTFONT_CHANGE");
    grid->Add(noteFontPicker_, cell);

    box->Add(grid, wxSizerFlags(1).Expand());
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(box, wxSizerFlags().Expand().Border(wxALL, 5));
    page->SetSizer(sizer);
    return page;
}

wxWindow* DeskvioDialog::BuildCalendarPage(wxWindow* parent) {
    // 576×270 is only the starting size; the sizer set at the end can still change it.
    wxPanel* page = Page(parent, "ID_PANEL6", wxSize(576, 270));
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    auto* row1 = new wxBoxSizer(wxHORIZONTAL);
    showCalendar_ = Check(page, _("Show calendar"), "ID_CHECKBOX8");
    row1->Add(showCalendar_, cell);
    embedToggle_ = new wxToggleButton(page, wxID_ANY, _("Embed to desktop"), wxDefaultPosition,
                                      wxDefaultSize, 0, wxDefaultValidator,
                                      "ID_TOGGLEBUTTON_CALENDAREMBED");
    row1->Add(embedToggle_, cell);
    // Added without flags, so the first row has no border and keeps its natural width.
    sizer->Add(row1);

    auto* row2 = new wxBoxSizer(wxHORIZONTAL);
    auto* date = new wxStaticBoxSizer(wxHORIZONTAL, page, _("Date"));
    wxWindow* dateArea = date->GetStaticBox();
    // Range -9999 to 9999, starting at 0; the current year is put in later by SelectCurrentMonth.
    // AtLeast keeps the field from dropping below 74×22.
    yearSpin_ = new wxSpinCtrl(dateArea, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                               wxSP_ARROW_KEYS, -9999, 9999, 0, "ID_SPINCTRL1");
    yearSpin_->SetMinSize(AtLeast(yearSpin_->GetBestSize(), wxSize(74, 22)));
    date->Add(yearSpin_, cell);
    // The twelve full month names of the user's language, January first.
    wxArrayString months;
    // wxDateTime::Jan is 0 and Dec is 11, so a choice index equals the month's enum value:
    // selection 2 is March.
    for (int m = wxDateTime::Jan; m <= wxDateTime::Dec; ++m)
        months.Add(wxDateTime::GetMonthName(static_cast<wxDateTime::Month>(m)));
    monthChoice_ = new wxChoice(dateArea, wxID_ANY, wxDefaultPosition, wxDefaultSize, months, 0,
                                wxDefaultValidator, "ID_CHOICE2");
    monthChoice_->SetMinSize(AtLeast(monthChoice_->GetBestSize(), wxSize(99, 22)));
    date->Add(monthChoice_, cell);
    todayButton_ = new wxButton(dateArea, wxID_ANY, _("Today"), wxDefaultPosition, wxDefaultSize, 0,
                                wxDefaultValidator, "ID_BUTTON1");
    date->Add(todayButton_, cell);
    row2->Add(date, wxSizerFlags().Border(wxALL, 5));
    // One row (1 with wxRA_SPECIFY_ROWS) puts the three choices side by side; their indexes are 0
    // Large, 1 Small, 2 Custom.
    const wxString styles[] = {_("Large"), _("Small"), _("Custom")};
    styleRadio_ = new wxRadioBox(page, wxID_ANY, _("Style"), wxDefaultPosition, wxDefaultSize,
                                 WXSIZEOF(styles), styles, 1, wxRA_SPECIFY_ROWS, wxDefaultValidator,
                                 "ID_RADIOBOX_CALSTYLE");
    row2->Add(styleRadio_, wxSizerFlags().Border(wxALL, 5));
    sizer->Add(row2);

    auto* box = new wxStaticBoxSizer(wxVERTICAL, page);
    wxWindow* area = box->GetStaticBox();
    // Every row must fill all three columns, or each later control slides into the wrong column;
    // the AddSpacer(0) calls fill the cells a row leaves empty.
    auto* grid = new wxFlexGridSizer(3, 5, 5);
    grid->AddGrowableCol(2);
    grid->Add(Label(area, _("Window Opacity:"), "ID_STATICTEXT2"), cell);
    calendarOpacityLabel_ = Label(area, "255", "ID_STATICTEXT23");
    grid->Add(calendarOpacityLabel_, cell);
    calendarOpacitySlider_ = OpacitySlider(area, "ID_SLIDER_CALENDAR");
    grid->Add(calendarOpacitySlider_, wideCell);

    showSurroundingWeek_ = Check(area, _("Show surrounding weeks"), "ID_CHECKBOX_SURROUNDINGWEEK");
    grid->Add(showSurroundingWeek_, cell);
    surroundingWeekColour_ = ColourPicker(area, "ID_CAL_SURROUNDINGWEEK_COLOUR");
    grid->Add(surroundingWeekColour_, cell);
    // Surrounding weeks have no font; the spacer closes the row so the next check box starts in
    // column 0.
    grid->AddSpacer(0);

    showBackgroundText_ = Check(area, _("Show backgound text"), "ID_CHECKBOX_BACKGROUNDTEXT");
    grid->Add(showBackgroundText_, cell);
    backgroundTextColour_ = ColourPicker(area, "ID_CAL_BACKGROUNDTEXT_COLOUR");
    grid->Add(backgroundTextColour_, cell);
    backgroundTextFont_ = FontPicker(area, "ID_CAL_BACKGROUNDTEXT_FONT");
    grid->Add(backgroundTextFont_, cell);

    showLunar_ = Check(area, _("Show Lundar"), "ID_CHECKBOX_LUNDAR");
    grid->Add(showLunar_, cell);
    // The lunar text has a font but no colour, so the colour column is skipped and the font picker
    // lands in column 2.
    grid->AddSpacer(0);
    lunarFont_ = FontPicker(area, "ID_CAL_LUNAR_FONT");
    grid->Add(lunarFont_, cell);

    showInfo_ = Check(area, _("Show info"), "ID_CHECKBOX_INFO");
    grid->Add(showInfo_, cell);
    // "Show info" has neither colour nor font; two spacers complete its row.
    grid->AddSpacer(0);
    grid->AddSpacer(0);

    showMouseHover_ = Check(area, _("Show mouse hover"), "ID_CHECKBOX_MOUSEHOVER");
    grid->Add(showMouseHover_, cell);
    mouseHoverColour_ = ColourPicker(area, "ID_CAL_MOUSEHOVER_COLOUR");
    grid->Add(mouseHoverColour_, cell);
    grid->AddSpacer(0);

    showLines_ = Check(area, _("Show lines"), "ID_CHECKBOX_LINES");
    grid->Add(showLines_, cell);
    linesColour_ = ColourPicker(area, "ID_CAL_LINES_COLOUR");
    // The last row stops after two cells; nothing follows, so no spacer is needed.
    grid->Add(linesColour_, cell);

    box->Add(grid, wxSizerFlags(1).Expand());
    sizer->Add(box, wxSizerFlags().Expand().Border(wxALL, 5));
    page->SetSizer(sizer);
    return page;
}

wxWindow* DeskvioDialog::BuildTitlePage(wxWindow* parent) {
    wxPanel* page = Page(parent, "ID_PANEL7");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    showTitle_ = Check(page, _("Show title"), "ID_CHECKBOX1");
    sizer->Add(showTitle_, item);
    // Two columns, caption then control, and no growable column, so the pickers keep their own
    // width.
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->Add(Label(page, _("Colour:"), "ID_STATICTEXT27"), cell);
    titleColour_ = ColourPicker(page, "ID_CAL_TITLE_COLOUR");
    grid->Add(titleColour_, cell);
    grid->Add(Label(page, _("Left font:"), "ID_STATICTEXT26"), cell);
    titleLeftFont_ = FontPicker(page, "ID_CAL_TITLE1_FONT");
    grid->Add(titleLeftFont_, cell);
    grid->Add(Label(page, _("Right font:"), "ID_STATICTEXT9"), cell);
    titleRightFont_ = FontPicker(page, "ID_CAL_TITLE2_FONT");
    grid->Add(titleRightFont_, cell);
    sizer->Add(grid, wxSizerFlags().Border(wxALL, 5));
    page->SetSizer(sizer);
    return page;
}

wxWindow* DeskvioDialog::BuildWeekPage(wxWindow* parent) {
    wxPanel* page = Page(parent, "ID_PANEL8");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Index 0 is full names and 1 abbreviations, shown side by side in one row; the radio box has
    // no caption.
    const wxString names[] = {_("Full week name"), _("Abbreviation week name")};
    weekNameRadio_ = new wxRadioBox(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                    WXSIZEOF(names), names, 1, wxRA_SPECIFY_ROWS, wxDefaultValidator,
                                    "ID_RADIOBOX_WEEKNAME");
    sizer->Add(weekNameRadio_, wxSizerFlags().Border(wxALL, 5));
    sundayFirst_ = Check(page, _("Sunday first"), "ID_CHECKBOX_SUNDAYFIRST");
    sizer->Add(sundayFirst_, item);
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->Add(Label(page, _("Foregound colour:"), "ID_STATICTEXT11"), cell);
    weekFgColour_ = ColourPicker(page, "ID_CAL_WEEKFG_COLOUR");
    grid->Add(weekFgColour_, cell);
    grid->Add(Label(page, _("Background colour:"), "ID_STATICTEXT12"), cell);
    weekBgColour_ = ColourPicker(page, "ID_CAL_WEEKBG_COLOUR");
    grid->Add(weekBgColour_, cell);
    grid->Add(Label(page, _("Font:"), "ID_STATICTEXT13"), cell);
    weekFont_ = FontPicker(page, "ID_CAL_WEEK_FONT");
    grid->Add(weekFont_, cell);
    sizer->Add(grid, wxSizerFlags().Border(wxALL, 5));
    page->SetSizer(sizer);
    return page;
}

wxWindow* DeskvioDialog::BuildDayPage(wxWindow* parent) {
    wxPanel* page = Page(parent, "ID_PANEL9");
    // The grid goes straight into a vertical sizer, without the static box the Note and Calendar
    // pages use.
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    grid->Add(Label(page, _("Workingday colour:"), "ID_STATICTEXT21"), cell);
    normalColour_ = ColourPicker(page, "ID_CAL_NORMALDAY_COLOUR");
    grid->Add(normalColour_, cell);
    grid->Add(Label(page, _("Saturday colour:"), "ID_STATICTEXT20"), cell);
    saturdayColour_ = ColourPicker(page, "ID_CAL_SATURDAY_COLOUR");
    grid->Add(saturdayColour_, cell);
    grid->Add(Label(page, _("Sunday colour:"), "ID_STATICTEXT19"), cell);
    sundayColour_ = ColourPicker(page, "ID_CAL_SUNDAY_COLOUR");
    grid->Add(sundayColour_, cell);
    grid->Add(Label(page, _("Today background colour:"), "ID_STATICTEXT22"), cell);
    todayColour_ = ColourPicker(page, "ID_CAL_TODAY_COLOUR");
    grid->Add(todayColour_, cell);
    grid->Add(Label(page, _("Font:"), "ID_STATICTEXT3"), cell);
    dayFont_ = FontPicker(page, "ID_CAL_DAY_FONT");
    grid->Add(dayFont_, cell);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, wxSizerFlags().Border(wxALL, 5));
    page->SetSizer(sizer);
    return page;
}

wxWindow* DeskvioDialog::BuildAddressPage(wxWindow* parent) {
    // 417×274 is the starting size; the sizer can still change it.
    wxPanel* page = Page(parent, "ID_PANEL3", wxSize(417, 274));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    showLocalIpBox_ = Check(page, _("Show Local IP"), "ID_CHECKBOX2");
    sizer->Add(showLocalIpBox_, item);
    showMacBox_ = Check(page, _("Show Physical Address"), "ID_CHECKBOX4");
    sizer->Add(showMacBox_, item);
    showInternetIpBox_ = Check(page, _("Show Internet IP"), "ID_CHECKBOX3");
    sizer->Add(showInternetIpBox_, item);

    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, page);
    wxWindow* area = box->GetStaticBox();
    auto* grid = new wxFlexGridSizer(2, 5, 5);
    // Column 1 grows, so the three text fields widen with the page.
    grid->AddGrowableCol(1);
    // Top-aligned rather than centred, because the field beside it is a 60-pixel-high multi-line
    // text; centred, the caption would sit halfway down it.
    grid->Add(Label(area, _("Local IP:"), "ID_STATICTEXT1"), wxSizerFlags().Border(wxALL, 5));
    // Read-only, so the listed adapters cannot be edited; a height of 60 leaves room for several
    // lines, and width -1 lets the sizer decide.
    localIpText_ = new wxTextCtrl(area, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(-1, 60),
                                  wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "ID_TEXTCTRL1");
    grid->Add(localIpText_, wideCell);
    grid->Add(Label(area, _("Internet IP:"), "ID_STATICTEXT8"), cell);
    internetIpText_ = new wxTextCtrl(area, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                     wxTE_READONLY, wxDefaultValidator, "ID_TEXTCTRL5");
    grid->Add(internetIpText_, wideCell);
    grid->Add(Label(area, _("Mail IP to:"), "ID_STATICTEXT14"), cell);
    // Style 0: the one field of the page the user can type in.
    mailText_ = new wxTextCtrl(area, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                               wxDefaultValidator, "ID_TEXTCTRL3");
    grid->Add(mailText_, wideCell);
    box->Add(grid, wxSizerFlags(1).Expand());
    updateButton_ = new wxButton(area, wxID_ANY, _("Update"), wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, "ID_BUTTON2");
    // Sits right of the grid and aligns with its top row instead of stretching to the box's
    // height.
    box->Add(updateButton_, wxSizerFlags().Border(wxALL, 5).Top());
    sizer->Add(box, wxSizerFlags().Expand().Border(wxALL, 5));
    page->SetSizer(sizer);
    return page;
}
