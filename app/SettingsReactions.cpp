// What the controls and buttons of the settings dialog do. Note appearance,
// the calendar's opacity, its pinning and its month act at once; the other
// calendar controls only mark the calendar settings changed for Apply and OK.
#include "DeskvioDialog.h"

#include "calendar/CalendarView.h"
#include "core/ResourceArchive.h"
#include "notes/NoteManager.h"
#include "notes/SimpleNoteDlg.h"
#include "platform/WhenMapped.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/fontpicker.h>
#include <wx/log.h>
#include <wx/radiobox.h>
#include <wx/slider.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/weakref.h>

void DeskvioDialog::ConnectReactions() {
    // Every way a slider reports a move: arrows, page keys, Home and End, the
    // mouse wheel, dragging and releasing the thumb.
    const wxEventTypeTag<wxScrollEvent> sliderMoves[] = {
        wxEVT_SCROLL_TOP,        wxEVT_SCROLL_BOTTOM,       wxEVT_SCROLL_LINEUP,
        wxEVT_SCROLL_LINEDOWN,   wxEVT_SCROLL_PAGEUP,       wxEVT_SCROLL_PAGEDOWN,
        wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED};
    for (const auto& type : sliderMoves) {
        noteOpacitySlider_->Bind(type, &DeskvioDialog::OnNoteOpacity, this);
        calendarOpacitySlider_->Bind(type, &DeskvioDialog::OnCalendarOpacity, this);
    }

    noteFgPicker_->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& event) {
        note_.text = event.GetColour();
        if (noteStore_) noteStore_->SetAllNotesFgColour(note_.text);
    });
    noteBgPicker_->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& event) {
        note_.background = event.GetColour();
        if (noteStore_) noteStore_->SetAllNotesBgColour(note_.background);
    });
    noteFontPicker_->Bind(wxEVT_FONTPICKER_CHANGED, [this](wxFontPickerEvent& event) {
        note_.font = event.GetFont();
        if (!noteStore_) return;
        // A new font resets the text's style, so the colour goes on again.
        noteStore_->SetAllNotesFont(note_.font);
        noteStore_->SetAllNotesFgColour(note_.text);
    });

    embedToggle_->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { FollowEmbedToggle(); });
    yearSpin_->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { ShowChosenMonth(); });
    monthChoice_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowChosenMonth(); });
    todayButton_->Bind(wxEVT_BUTTON, &DeskvioDialog::OnToday, this);

    // The rest of the calendar pages wait for Apply or OK.
    const auto changed = [this](wxEvent&) { calendarChanged_ = true; };
    for (wxCheckBox* box : {showSurroundingWeek_, showBackgroundText_, showLunar_, showInfo_,
                            showMouseHover_, showLines_, showTitle_, sundayFirst_})
        box->Bind(wxEVT_CHECKBOX, changed);
    for (wxRadioBox* radio : {styleRadio_, weekNameRadio_}) radio->Bind(wxEVT_RADIOBOX, changed);
    for (wxColourPickerCtrl* picker :
         {surroundingWeekColour_, backgroundTextColour_, mouseHoverColour_, linesColour_,
          titleColour_, weekFgColour_, weekBgColour_, saturdayColour_, sundayColour_,
          normalColour_, todayColour_})
        picker->Bind(wxEVT_COLOURPICKER_CHANGED, changed);
    for (wxFontPickerCtrl* picker : {titleLeftFont_, titleRightFont_, backgroundTextFont_,
                                     weekFont_, dayFont_, lunarFont_})
        picker->Bind(wxEVT_FONTPICKER_CHANGED, changed);

    updateButton_->Bind(wxEVT_BUTTON, &DeskvioDialog::OnUpdateAddresses, this);

    okButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Apply();
        HideSettings();
    });
    defaultButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RestoreDefaults(); });
    applyButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Apply(); });
    aboutButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowAbout(); });
    closeButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { HideSettings(); });
    // Escape leaves the settings as "Close" does.
    SetEscapeId(closeButton_->GetId());
}

void DeskvioDialog::OnNoteOpacity(wxScrollEvent&) {
    note_.opacity = noteOpacitySlider_->GetValue();
    noteOpacityLabel_->SetLabel(DecimalText(note_.opacity));
    if (noteStore_) noteStore_->SetAllNotesOpacity(note_.opacity);
}

void DeskvioDialog::OnCalendarOpacity(wxScrollEvent&) {
    const int alpha = calendarOpacitySlider_->GetValue();
    calendarOpacityLabel_->SetLabel(DecimalText(alpha));
    calendar_->SetOpacity(alpha);
}

void DeskvioDialog::FollowEmbedToggle() {
    calendar_->SetEmbedded(embedToggle_->GetValue());
    // Refused (the user was told why): the toggle shows the calendar as it is.
    embedToggle_->SetValue(calendar_->IsEmbedded());
}

void DeskvioDialog::ShowChosenMonth() {
    const int month = monthChoice_->GetSelection();
    if (month == wxNOT_FOUND) return;
    calendar_->ShowMonth(yearSpin_->GetValue(), month + 1);
}

void DeskvioDialog::OnToday(wxCommandEvent&) {
    SelectCurrentMonth();
    ShowChosenMonth();
}

void DeskvioDialog::Apply() {
    ip_.showLocalIp = showLocalIpBox_->GetValue();
    ip_.showInternetIp = showInternetIpBox_->GetValue();
    ip_.showMac = showMacBox_->GetValue();
    ip_.email = mailText_->GetValue().Strip(wxString::both);

    ApplyCalendarSettings();

    const bool show = showCalendar_->GetValue();
    if (show && !calendar_->IsShown()) {
        calendar_->ShowWithoutActivating();
        KeepSettingsAbove({calendar_});
    } else if (!show && calendar_->IsShown()) {
        calendar_->Hide();
    }

    wxString error;
    if (!SaveSettings(&error))
        wxLogError("%s", wxString::Format(_("The settings could not be saved: %s"), error));
}

void DeskvioDialog::KeepSettingsAbove(const std::vector<wxTopLevelWindow*>& windows) {
    // The user is still in the settings. The windows shown from here leave
    // the focus there, but still land on top once the window manager maps
    // them, which under load can be long after this: only then can the
    // settings be raised above them.
    for (wxTopLevelWindow* window : windows) {
        CallWhenMapped(window, [settings = wxWeakRef<DeskvioDialog>(this)] {
            if (settings && settings->IsShown()) settings->Raise();
        });
    }
}

void DeskvioDialog::HideSettings() {
    Hide();
    if (tickAfterSettings_) {
        tickAfterSettings_ = false;
        StartBackgroundTick();
    }
    ResumeBackgroundTicks();
}

void DeskvioDialog::RestoreDefaults() {
    ResetToDefaults();
    ShowNoteValues();
    ShowAddressValues();

    // A new store reads every note again; its windows take the default look.
    delete noteStore_;
    noteStore_ = new NoteManager(*this, databasePath_);
    noteStore_->ShowAllNotesWithoutActivating();
    KeepSettingsAbove({noteStore_->Notes().begin(), noteStore_->Notes().end()});
}

void DeskvioDialog::SetUpdateInterval(int milliseconds) {
    timerInterval_ = milliseconds;
    if (updateTimer_ && updateTimer_->IsRunning())
        updateTimer_->Start(timerInterval_, wxTIMER_CONTINUOUS);
}
