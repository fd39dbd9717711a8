// What the tool windows may ask of the hidden main dialog. DeskvioDialog
// implements it; the calendar, note and tray libraries see only this, so
// they build and test without the whole application.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

class CIpInfo;
class PublicHolidays;
class wxTopLevelWindow;

class MainController {
public:
    virtual ~MainController() = default;

    /// With true: the start-up showing of the tools; with false: open the settings.
    virtual void ShowMainWindows(bool atStartup) = 0;
    /// Raises the calendar when enabled, then every note above it, then the
    /// settings dialog when shown.
    virtual void BringAllToFront() = 0;
    /// "Show all notes": raises the settings dialog when shown, then every
    /// note (the note store's RaiseAllNotes); the calendar stays where it is.
    virtual void RaiseAllNotes() = 0;
    /// A new 320 x 240 note.
    virtual void NewNote() = 0;
    /// Selects the settings page titled `title` (page 0 when none matches).
    virtual void SelectPage(const wxString& title) = 0;
    /// A tray menu command that the tray does not handle itself.
    virtual void OnCommand(int id) = 0;
    /// The modal About box.
    virtual void ShowAbout() = 0;
    /// Pins `window` into the desktop or releases it with the given opacity;
    /// false when the request was refused.
    virtual bool PinToDesktop(wxTopLevelWindow* window, bool pin, int alpha) = 0;

    // Note appearance as the settings hold it now.
    virtual wxColour NoteBgColour() const = 0;
    virtual wxColour NoteFgColour() const = 0;
    virtual wxFont NoteFont() const = 0;
    /// The note opacity slider's current value (0..255).
    virtual int NoteOpacity() const = 0;

    /// The calendar opacity slider's current value (0..255).
    virtual int CalendarOpacity() const = 0;
    /// Mirrors the calendar's embedding into the settings' "Embed to desktop" toggle.
    virtual void SetCalendarEmbedToggle(bool on) = 0;
    /// Whether the "Show calendar" check box is checked.
    virtual bool IsCalendarShown() const = 0;
    /// Setting SHOW_OTHER_INFO as the calendar shows it now: festivals and
    /// public holidays are shown.
    virtual bool ShowOtherInfo() const = 0;
    /// The public holidays and make-up workdays; null until they are read.
    virtual const PublicHolidays* Holidays() const = 0;

    // Address settings (group IP) as they stand now, and the IP information object.
    /// Setting SHOW_LOCALIP.
    virtual bool ShowLocalIp() const = 0;
    /// Setting SHOW_INTERNETIP.
    virtual bool ShowInternetIp() const = 0;
    /// Setting SHOW_MAC.
    virtual bool ShowMac() const = 0;
    /// The IP information object; null while there is none.
    virtual CIpInfo* IpInfo() = 0;
};
