/*
 * Turns the settings file's groups and keys into a Settings value and back. Defaults fills every
 * note, colour and font value. ReadSettings starts from a copy of the defaults and replaces each
 * key it can read, while WriteSettings writes every key. Both walk groups NOTE, IP and CALENDAR in
 * the same order, handle the calendar's flags, colours and fonts through shared key tables, and
 * put the configuration's previous path back when they finish.
 */
#include "Settings.h"

#include "SettingsFile.h"

#include <wx/confbase.h>

#include <vector>

using namespace settings;

namespace {

// Only the size and weight vary: default family and encoding, normal style, no underline.
wxFont DefaultFont(int points, wxFontWeight weight) {
    return wxFont(points, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, weight, false,
                  wxEmptyString, wxFONTENCODING_DEFAULT);
}

// One table of the calendar's colours and fonts, so that reading and writing
// walk the same keys in the same order.
struct ColourKey {
    const char* key;
    // A pointer to the member this key fills, applied as c.*member to any CalendarSettings.
    wxColour CalendarSettings::*member;
};
struct FontKey {
    const char* key;
    wxFont CalendarSettings::*member;
};
struct BoolKey {
    const char* key;
    bool CalendarSettings::*member;
};

// The key texts are the names looked up in the file, so changing one makes a value stored under
// the old text go unread and fall back to its default.
const BoolKey calendarFlags[] = {
    {"SHOW_TITLE", &CalendarSettings::showTitle},
    {"SHOW_SURROUNDING_WEEK", &CalendarSettings::showSurroundingWeek},
    {"SHOW_BACKGROUND_TEXT", &CalendarSettings::showBackgroundText},
    {"SHOW_LUNDAR", &CalendarSettings::showLunar},
    {"SHOW_OTHER_INFO", &CalendarSettings::showOtherInfo},
    {"SHOW_MOUSE_HOVER", &CalendarSettings::showMouseHover},
    {"SHOW_LINES", &CalendarSettings::showLines},
    {"SUNDAY_FIRST", &CalendarSettings::sundayFirst},
};

const ColourKey calendarColours[] = {
    {"SURROUNDING_WEEK_COLOUR", &CalendarSettings::surroundingWeekColour},
    {"BACKGROUND_TEXT_COLOUR", &CalendarSettings::backgroundTextColour},
    {"MOUSE_HOVER_COLOUR", &CalendarSettings::mouseHoverColour},
    {"LINES_COLOUR", &CalendarSettings::linesColour},
    {"TITLE_COLOUR", &CalendarSettings::titleColour},
    {"WEEK_FG_COLOUR", &CalendarSettings::weekFgColour},
    {"WEEK_BG_COLOUR", &CalendarSettings::weekBgColour},
    {"SATURDAY_COLOUR", &CalendarSettings::saturdayColour},
    {"SUNDAY_COLOUR", &CalendarSettings::sundayColour},
    {"NORMAL_COLOUR", &CalendarSettings::normalColour},
    {"TODAY_COLOUR", &CalendarSettings::todayColour},
};

const FontKey calendarFonts[] = {
    {"TITLE_LEFT_FONT", &CalendarSettings::titleLeftFont},
    {"TITLE_RIGHT_FONT", &CalendarSettings::titleRightFont},
    {"BACKGROUND_TEXT_FONT", &CalendarSettings::backgroundTextFont},
    {"WEEK_FONT", &CalendarSettings::weekFont},
    {"DAY_FONT", &CalendarSettings::dayFont},
    {"LUNAR_FONT", &CalendarSettings::lunarFont},
};

}  // namespace

// Only the note font comes from the caller; every other value is fixed here.
Settings Settings::Defaults(const wxFont& noteFont) {
    Settings s;
    s.note.background = wxColour(255, 255, 111);
    s.note.text = wxColour(0, 0, 0);
    s.note.opacity = 192;
    s.note.font = noteFont;

    CalendarSettings& c = s.calendar;
    const wxColour lightGrey(192, 192, 192);
    c.surroundingWeekColour = lightGrey;
    c.backgroundTextColour = wxColour(216, 216, 191);  // wheat
    c.mouseHoverColour = wxColour(0, 0, 255);
    c.linesColour = lightGrey;
    c.titleColour = wxColour(0, 0, 0);
    c.weekFgColour = wxColour(255, 255, 255);
    c.weekBgColour = lightGrey;
    c.saturdayColour = wxColour(0, 255, 0);
    c.sundayColour = wxColour(255, 0, 0);
    c.normalColour = wxColour(0, 0, 0);
    c.todayColour = wxColour(219, 219, 112);  // goldenrod
    // Sizes in points: 96 for the background text, 24 and 9 for the two title fonts, 12 for the
    // week and day fonts, and 8 for the lunar font.
    c.titleLeftFont = DefaultFont(9, wxFONTWEIGHT_BOLD);
    c.titleRightFont = DefaultFont(24, wxFONTWEIGHT_BOLD);
    c.backgroundTextFont = DefaultFont(96, wxFONTWEIGHT_BOLD);
    c.weekFont = DefaultFont(12, wxFONTWEIGHT_BOLD);
    c.dayFont = DefaultFont(12, wxFONTWEIGHT_BOLD);
    c.lunarFont = DefaultFont(8, wxFONTWEIGHT_NORMAL);
    return s;
}

Settings ReadSettings(wxConfigBase& cfg, const Settings& d) {
    // Saved so that the caller's current group is restored after reading switches among absolute
    // groups.
    const wxString oldPath = cfg.GetPath();
    Settings s = d;

    cfg.SetPath("/NOTE");
    s.note.background = ReadColour(cfg, "BG_COLOUR", d.note.background);
    s.note.text = ReadColour(cfg, "FG_COLOUR", d.note.text);
    // A stored value outside 0..255, such as 300 or -1, is ignored and d.note.opacity is kept.
    s.note.opacity = ReadInt(cfg, "OPACITY", d.note.opacity, 0, 255);
    s.note.font = ReadFont(cfg, "FONT", d.note.font);

    cfg.SetPath("/IP");
    s.ip.showLocalIp = ReadBool(cfg, "SHOW_LOCALIP", d.ip.showLocalIp);
    s.ip.showInternetIp = ReadBool(cfg, "SHOW_INTERNETIP", d.ip.showInternetIp);
    s.ip.showMac = ReadBool(cfg, "SHOW_MAC", d.ip.showMac);
    s.ip.email = ReadString(cfg, "EMAIL", d.ip.email);
    s.ip.endpoint1 = ReadString(cfg, "ENDPOINT_1", d.ip.endpoint1);
    s.ip.endpoint2 = ReadString(cfg, "ENDPOINT_2", d.ip.endpoint2);

    cfg.SetPath("/CALENDAR");
    CalendarSettings& c = s.calendar;
    const CalendarSettings& dc = d.calendar;
    c.show = ReadBool(cfg, "SHOW_CALENDAR", dc.show);
    c.posX = ReadInt(cfg, "POS_X", dc.posX);
    c.posY = ReadInt(cfg, "POS_Y", dc.posY);
    c.embed = ReadBool(cfg, "EMBED_DESKTOP", dc.embed);
    // A STYLE outside 0..2, such as 3, falls back to the default's style.
    c.style = ReadInt(cfg, "STYLE", dc.style, 0, 2);
    c.opacity = ReadInt(cfg, "OPACITY", dc.opacity, 0, 255);
    c.weekFullName = ReadBool(cfg, "WEEK_FULL_NAME", dc.weekFullName);
    // Each table row reads its key into the member it names, falling back to the same member of
    // the defaults.
    for (const BoolKey& k : calendarFlags) c.*k.member = ReadBool(cfg, k.key, dc.*k.member);
    for (const ColourKey& k : calendarColours) c.*k.member = ReadColour(cfg, k.key, dc.*k.member);
    for (const FontKey& k : calendarFonts) c.*k.member = ReadFont(cfg, k.key, dc.*k.member);

    cfg.SetPath(oldPath);
    return s;
}

// Only changes cfg; making the file hold these values is left to whoever saves cfg.
void WriteSettings(wxConfigBase& cfg, const Settings& s) {
    const wxString oldPath = cfg.GetPath();

    cfg.SetPath("/NOTE");
    WriteColour(cfg, "BG_COLOUR", s.note.background);
    WriteColour(cfg, "FG_COLOUR", s.note.text);
    WriteInt(cfg, "OPACITY", s.note.opacity);
    WriteFont(cfg, "FONT", s.note.font);

    cfg.SetPath("/IP");
    WriteBool(cfg, "SHOW_LOCALIP", s.ip.showLocalIp);
    WriteBool(cfg, "SHOW_INTERNETIP", s.ip.showInternetIp);
    WriteBool(cfg, "SHOW_MAC", s.ip.showMac);
    WriteString(cfg, "EMAIL", s.ip.email);
    WriteString(cfg, "ENDPOINT_1", s.ip.endpoint1);
    WriteString(cfg, "ENDPOINT_2", s.ip.endpoint2);

    cfg.SetPath("/CALENDAR");
    const CalendarSettings& c = s.calendar;
    WriteBool(cfg, "SHOW_CALENDAR", c.show);
    WriteInt(cfg, "POS_X", c.posX);
    WriteInt(cfg, "POS_Y", c.posY);
    WriteBool(cfg, "EMBED_DESKTOP", c.embed);
    // STYLE and OPACITY are written unchecked; ReadSettings later replaces out-of-range values
    // with defaults.
    WriteInt(cfg, "STYLE", c.style);
    WriteInt(cfg, "OPACITY", c.opacity);
    WriteBool(cfg, "WEEK_FULL_NAME", c.weekFullName);
    // These are the same tables ReadSettings walks, so each key written here is one the reader
    // looks for.
    for (const BoolKey& k : calendarFlags) WriteBool(cfg, k.key, c.*k.member);
    for (const ColourKey& k : calendarColours) WriteColour(cfg, k.key, c.*k.member);
    for (const FontKey& k : calendarFonts) WriteFont(cfg, k.key, c.*k.member);

    // Puts the caller's group back, as ReadSettings does.
    cfg.SetPath(oldPath);
}
