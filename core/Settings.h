// Every setting of the settings file as plain values, with their keys,
// encodings and defaults.
#pragma once

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/string.h>

class wxConfigBase;

/// Group NOTE: the appearance of every note window.
struct NoteSettings {
    wxColour background;
    wxColour text;
    int opacity = 192;
    wxFont font;
};

/// Group IP: what the address information shows and where it is mailed.
struct IpSettings {
    bool showLocalIp = true;
    bool showInternetIp = true;
    bool showMac = true;
    wxString email;
    // Scheme and host of the two Internet-IP service endpoints.
    wxString endpoint1;
    wxString endpoint2;
};

/// Group CALENDAR: the desktop calendar.
struct CalendarSettings {
    bool show = true;
    int posX = -1;
    int posY = -1;
    bool embed = false;
    int style = 0;  // 0 Large, 1 Small, 2 Custom
    int opacity = 192;
    bool weekFullName = true;
    bool showTitle = true;
    bool showSurroundingWeek = true;
    bool showBackgroundText = true;
    bool showLunar = true;
    bool showOtherInfo = true;
    bool showMouseHover = true;
    bool showLines = true;
    bool sundayFirst = true;
    wxColour surroundingWeekColour, backgroundTextColour, mouseHoverColour, linesColour,
        titleColour, weekFgColour, weekBgColour, saturdayColour, sundayColour, normalColour,
        todayColour;
    wxFont titleLeftFont, titleRightFont, backgroundTextFont, weekFont, dayFont, lunarFont;
};

struct Settings {
    NoteSettings note;
    IpSettings ip;
    CalendarSettings calendar;

    /// The defaults; `noteFont` is the system's default GUI font.
    static Settings Defaults(const wxFont& noteFont);
};

/// Reads every key; absent or unparsable ones take their value from `defaults`.
Settings ReadSettings(wxConfigBase& cfg, const Settings& defaults);
/// Writes every key, groups NOTE, IP, CALENDAR and keys in their fixed order.
void WriteSettings(wxConfigBase& cfg, const Settings& values);
