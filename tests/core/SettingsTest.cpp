// The settings file: defaults, encodings, order, unknown content and the
// recovery of an interrupted rewrite, against real files in a temporary folder.
#include "core/Settings.h"
#include "core/SettingsFile.h"

#include "FifoInPlace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/sstream.h>
#include <wx/tokenzr.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <thread>

using testsupport::ReadFileBytes;
using testsupport::ReadOnlyFolder;
using testsupport::RunTool;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Defaults take the system GUI font as their base, so font expectations match the machine the
// tests run on.
Settings Defaults() { return Settings::Defaults(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)); }

// ReadSettings fills each field from the parsed file and, as these tests expect, falls back to the
// given defaults for keys that are absent or unreadable.
Settings Load(const SettingsFile& file) {
    auto cfg = file.Read();
    return ReadSettings(*cfg, Defaults());
}

// Rewrite hands the callback a wxFileConfig to fill and reports success; the tests below show that
// groups and keys the program does not know survive it.
bool Save(const SettingsFile& file, const Settings& s) {
    return file.Rewrite([&](wxFileConfig& cfg) { WriteSettings(cfg, s); });
}

// "[GROUP]" and "KEY" lines of a file, in file order, values dropped.
std::vector<std::string> Skeleton(const std::string& text) {
    // Group lines are kept whole and key lines cut at '=', so file order can be compared without
    // caring about values.
    std::vector<std::string> lines;
    wxStringTokenizer tok(wxString::FromUTF8(text), "\n");
    while (tok.HasMoreTokens()) {
        wxString line = tok.GetNextToken();
        if (line.empty()) continue;
        lines.push_back(line.StartsWith("[") ? line.ToStdString() : line.BeforeFirst('=').ToStdString());
    }
    return lines;
}

// Parses the whole text as wxFileConfig does and returns "<absent>" when the key is missing,
// letting tests assert that a key was dropped.
std::string ValueOf(const std::string& text, const std::string& group, const std::string& key) {
    wxStringInputStream in(wxString::FromUTF8(text));
    wxFileConfig parsed(in);
    return parsed.Read("/" + group + "/" + key, "<absent>").utf8_string();
}

}  // namespace

TEST(settings, empty_file_loads_defaults_and_first_save_writes_every_key_in_order) {
    TempDir dir;
    const wxString path = dir.File("tessivar.ini");
    ASSERT_TRUE(WriteFileBytes(path, ""));
    SettingsFile file(path);
    const Settings s = Load(file);
    // These defaults are written below as #FFFF6F (255, 255, 111) and POS_X=-1.
    EXPECT_EQ(s.note.background, wxColour(255, 255, 111));
    EXPECT_EQ(s.calendar.posX, -1);
    EXPECT_TRUE(s.calendar.weekFullName);
    ASSERT_TRUE(Save(file, s));

    const std::string text = ReadFileBytes(path);
    // NOTE, IP and CALENDAR in that order: 5 + 7 + 33 = 45 lines, OPACITY appearing in both NOTE
    // and CALENDAR.
    const std::vector<std::string> expected = {
        "[NOTE]", "BG_COLOUR", "FG_COLOUR", "OPACITY", "FONT",
        "[IP]", "SHOW_LOCALIP", "SHOW_INTERNETIP", "SHOW_MAC", "EMAIL", "ENDPOINT_1", "ENDPOINT_2",
        "[CALENDAR]", "SHOW_CALENDAR", "POS_X", "POS_Y", "EMBED_DESKTOP", "STYLE", "OPACITY",
        "WEEK_FULL_NAME", "SHOW_TITLE", "SHOW_SURROUNDING_WEEK", "SHOW_BACKGROUND_TEXT",
        "SHOW_LUNDAR", "SHOW_OTHER_INFO", "SHOW_MOUSE_HOVER", "SHOW_LINES", "SUNDAY_FIRST",
        "SURROUNDING_WEEK_COLOUR", "BACKGROUND_TEXT_COLOUR", "MOUSE_HOVER_COLOUR", "LINES_COLOUR",
        "TITLE_COLOUR", "WEEK_FG_COLOUR", "WEEK_BG_COLOUR", "SATURDAY_COLOUR", "SUNDAY_COLOUR",
        "NORMAL_COLOUR", "TODAY_COLOUR", "TITLE_LEFT_FONT", "TITLE_RIGHT_FONT",
        "BACKGROUND_TEXT_FONT", "WEEK_FONT", "DAY_FONT", "LUNAR_FONT"};
    EXPECT_EQ(Skeleton(text), expected);
    EXPECT_NE(text.find("BG_COLOUR=#FFFF6F\nFG_COLOUR=#000000\nOPACITY=192\n"), std::string::npos) << text;
    EXPECT_NE(text.find("POS_X=-1\nPOS_Y=-1\n"), std::string::npos);
    EXPECT_NE(text.find("BACKGROUND_TEXT_COLOUR=#D8D8BF"), std::string::npos);
    EXPECT_NE(text.find("TODAY_COLOUR=#DBDB70"), std::string::npos);
    // rfind starting at 0 only matches at the very start, so this checks that the file does not
    // begin with a byte-order mark.
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), std::string::npos) << "no byte-order mark";
    // A successful save leaves no backup file behind.
    EXPECT_FALSE(wxFileName::FileExists(file.BackupPath()));
}

// One row: what the file holds before loading, the key read, and what it
// must read as and be written back as.
struct ValueCase {
    const char* name;
    const char* fileText;
    // Renders the setting under test as text, so one comparison serves colours, numbers, flags and
    // strings alike.
    std::function<std::string(const Settings&)> loaded;
    std::string expectLoaded;
    const char* group;
    const char* key;
    std::string expectWritten;
};

class SettingsValues : public testing::TestWithParam<ValueCase> {};

// Each row checks both directions: the value as loaded and the value as written back.
TEST_P(SettingsValues, load_then_save) {
    const ValueCase& c = GetParam();
    TempDir dir;
    const wxString path = dir.File("tessivar.ini");
    ASSERT_TRUE(WriteFileBytes(path, c.fileText));
    SettingsFile file(path);
    const Settings s = Load(file);
    EXPECT_EQ(c.loaded(s), c.expectLoaded);
    ASSERT_TRUE(Save(file, s));
    EXPECT_EQ(ValueOf(ReadFileBytes(path), c.group, c.key), c.expectWritten) << ReadFileBytes(path);
}

// Colours are compared in the form the file is written in, #RRGGBB upper case.
const auto colourOf = [](const wxColour& c) { return settings::ColourText(c).ToStdString(); };

// std::to_string of a bool gives "1" or "0", so SHOW_MAC=7 loads as true and reads "1"; each row's
// name becomes its test name and must stay a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    settings, SettingsValues,
    testing::Values(
        ValueCase{"colour_name_comes_back_as_html", "[CALENDAR]\nTODAY_COLOUR=WHEAT\n",
                  [](const Settings& s) { return colourOf(s.calendar.todayColour); }, "#D8D8BF",
                  "CALENDAR", "TODAY_COLOUR", "#D8D8BF"},
        ValueCase{"css_rgb_form_is_accepted", "[NOTE]\nBG_COLOUR=rgb(1, 2, 3)\n",
                  [](const Settings& s) { return colourOf(s.note.background); }, "#010203",
                  "NOTE", "BG_COLOUR", "#010203"},
        ValueCase{"lower_case_html_is_written_upper_case", "[NOTE]\nFG_COLOUR=#a0b1c2\n",
                  [](const Settings& s) { return colourOf(s.note.text); }, "#A0B1C2",
                  "NOTE", "FG_COLOUR", "#A0B1C2"},
        ValueCase{"unparsable_colour_takes_its_default", "[CALENDAR]\nSUNDAY_COLOUR=not a colour\n",
                  [](const Settings& s) { return colourOf(s.calendar.sundayColour); }, "#FF0000",
                  "CALENDAR", "SUNDAY_COLOUR", "#FF0000"},
        ValueCase{"week_full_name_zero_selects_abbreviations", "[CALENDAR]\nWEEK_FULL_NAME=0\n",
                  [](const Settings& s) { return std::to_string(s.calendar.weekFullName); }, "0",
                  "CALENDAR", "WEEK_FULL_NAME", "0"},
        ValueCase{"any_non_zero_integer_is_true", "[IP]\nSHOW_MAC=7\n",
                  [](const Settings& s) { return std::to_string(s.ip.showMac); }, "1",
                  "IP", "SHOW_MAC", "1"},
        ValueCase{"negative_position_is_kept", "[CALENDAR]\nPOS_X=-40\nPOS_Y=12\n",
                  [](const Settings& s) { return std::to_string(s.calendar.posX); }, "-40",
                  "CALENDAR", "POS_X", "-40"},
        ValueCase{"non_numeric_int_takes_its_default", "[NOTE]\nOPACITY=lots\n",
                  [](const Settings& s) { return std::to_string(s.note.opacity); }, "192",
                  "NOTE", "OPACITY", "192"},
        ValueCase{"email_with_special_characters_round_trips",
                  "[IP]\nEMAIL=J\xC3\xBCrgen; \"x\" <a&b#c@example.org>\n",
                  [](const Settings& s) { return s.ip.email.utf8_string(); },
                  "J\xC3\xBCrgen; \"x\" <a&b#c@example.org>", "IP", "EMAIL",
                  "J\xC3\xBCrgen; \"x\" <a&b#c@example.org>"},
        ValueCase{"second_endpoint_is_its_own", "[IP]\nENDPOINT_1=http://one.example\nENDPOINT_2=http://two.example\n",
                  [](const Settings& s) { return s.ip.endpoint2.utf8_string(); }, "http://two.example",
                  "IP", "ENDPOINT_2", "http://two.example"},
        ValueCase{"utf8_byte_order_mark_is_read", "\xEF\xBB\xBF[IP]\nEMAIL=me@example.org\n",
                  [](const Settings& s) { return s.ip.email.utf8_string(); }, "me@example.org",
                  "IP", "EMAIL", "me@example.org"},
        ValueCase{"absent_group_takes_every_default", "[OTHER]\nX=1\n",
                  [](const Settings& s) { return std::to_string(s.calendar.style); }, "0",
                  "CALENDAR", "STYLE", "0"}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

TEST(settings, fonts_round_trip_and_unparsable_font_takes_its_default) {
    TempDir dir;
    const wxString path = dir.File("tessivar.ini");
    const Settings d = Defaults();
    ASSERT_TRUE(WriteFileBytes(path, "[CALENDAR]\nDAY_FONT=\nLUNAR_FONT=Serif Italic 15\n"));
    SettingsFile file(path);
    const Settings s = Load(file);
    // An empty DAY_FONT gives exactly the default day font, 12 point bold.
    EXPECT_EQ(s.calendar.dayFont.GetNativeFontInfoDesc(), d.calendar.dayFont.GetNativeFontInfoDesc());
    EXPECT_EQ(s.calendar.dayFont.GetPointSize(), 12);
    EXPECT_EQ(s.calendar.dayFont.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(s.calendar.lunarFont.GetPointSize(), 15);
    EXPECT_EQ(s.calendar.lunarFont.GetStyle(), wxFONTSTYLE_ITALIC);
    ASSERT_TRUE(Save(file, s));
    // After one save and reload the lunar font has the same description, and fonts absent from the
    // file keep their defaults of 24 and 96 points.
    const Settings again = Load(file);
    EXPECT_EQ(again.calendar.lunarFont.GetNativeFontInfoDesc(), s.calendar.lunarFont.GetNativeFontInfoDesc());
    EXPECT_EQ(again.calendar.titleRightFont.GetPointSize(), 24);
    EXPECT_EQ(again.calendar.backgroundTextFont.GetPointSize(), 96);
}

TEST(settings, unknown_groups_and_keys_survive_every_rewrite) {
    TempDir dir;
    const wxString path = dir.File("tessivar.ini");
    ASSERT_TRUE(WriteFileBytes(path, "[PLUGIN]\nNAME=kept value\n[IP]\nEXTRA_KEY=42\nEMAIL=a@b.c\n"));
    SettingsFile file(path);
    // Two rounds, because the second rewrites a file the program itself wrote; EXTRA_KEY also
    // shows unknown keys survive inside a known group.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(Save(file, Load(file)));
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(ValueOf(text, "PLUGIN", "NAME"), "kept value");
        EXPECT_EQ(ValueOf(text, "IP", "EXTRA_KEY"), "42");
        EXPECT_EQ(ValueOf(text, "IP", "EMAIL"), "a@b.c");
    }
}

TEST(settings, interrupted_rewrite_is_recovered_from_the_backup) {
    // A rewrite cut short leaves the settings file empty or missing and the
    // previous content in the backup; both states load the backup, and the
    // next save writes it back and removes the backup.
    for (bool missing : {false, true}) {
        TempDir dir;
        const wxString path = dir.File("tessivar.ini");
        SettingsFile file(path);
        // Only the backup holds content; in the empty case an empty settings file is added beside
        // it.
        ASSERT_TRUE(WriteFileBytes(file.BackupPath(), "[IP]\nEMAIL=kept@example.org\n[MINE]\nK=V\n"));
        if (!missing) {
            ASSERT_TRUE(WriteFileBytes(path, ""));
        }
        Settings s = Load(file);
        EXPECT_EQ(s.ip.email, "kept@example.org") << (missing ? "missing" : "empty");
        ASSERT_TRUE(Save(file, s));
        const std::string text = ReadFileBytes(path);
        EXPECT_EQ(ValueOf(text, "IP", "EMAIL"), "kept@example.org");
        EXPECT_EQ(ValueOf(text, "MINE", "K"), "V");
        // Once the save succeeds the backup is removed.
        EXPECT_FALSE(wxFileName::FileExists(file.BackupPath()));
    }
}

TEST(settings, backup_is_ignored_when_the_file_has_content) {
    TempDir dir;
    const wxString path = dir.File("tessivar.ini");
    SettingsFile file(path);
    ASSERT_TRUE(WriteFileBytes(path, "[IP]\nEMAIL=current@example.org\n"));
    ASSERT_TRUE(WriteFileBytes(file.BackupPath(), "[IP]\nEMAIL=stale@example.org\n"));
    // The backup is read only when the file is empty or missing, never over real content.
    EXPECT_EQ(Load(file).ip.email, "current@example.org");
}

// Files that are not clean UTF-8: every value that can be read survives, and
// so does what the program does not know; only a file that is not text at
// all loads as defaults, and it is kept aside before the first rewrite.
struct EncodingCase {
    const char* name;
    std::string bytes;
    int opacity;            // NOTE/OPACITY as loaded
    std::string email;      // IP/EMAIL as loaded, UTF-8
    bool unknownSurvives;   // MINE/K=V is still there after the save
    bool keptAside;         // the original bytes are at UnreadablePath()
};

TEST(settings, files_in_other_encodings_keep_their_values_and_binary_ones_are_kept_aside) {
    const EncodingCase cases[] = {
        {"latin1", "[NOTE]\nOPACITY=5\nBG_COLOUR=\xe4\xf6\xfc\n[IP]\nEMAIL=caf\xe9@example.org\n[MINE]\nK=V\n",
         5, "caf\xC3\xA9@example.org", true, false},
        {"gbk", "[MINE]\nK=V\nNAME=\xd6\xd0\xce\xc4\n[NOTE]\nOPACITY=7\n[IP]\nEMAIL=me@example.org\n",
         7, "me@example.org", true, false},
        {"utf8", "[NOTE]\nOPACITY=9\n[IP]\nEMAIL=\xE7\x94\xA8@example.org\n[MINE]\nK=V\n", 9,
         "\xE7\x94\xA8@example.org", true, false},
        {"binary", std::string("\x00\x01\x02[NOTE]\nOPACITY=5\n\xff\xfe\x00junk[MINE]\nK=V\n", 34), 192, "",
         false, true},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.File("tessivar.ini");
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        SettingsFile file(path);
        const Settings s = Load(file);
        EXPECT_EQ(s.note.opacity, c.opacity);
        EXPECT_EQ(s.ip.email.utf8_string(), c.email);
        // Every row holds something that is no colour, or nothing, in BG_COLOUR, so each loads the
        // default.
        EXPECT_EQ(s.note.background, wxColour(255, 255, 111)) << "a value that is no colour takes its default";
        ASSERT_TRUE(Save(file, s));

        const std::string text = ReadFileBytes(path);
        // Whatever the input, the rewritten file holds no zero byte; in the latin1 row the
        // non-ASCII EMAIL bytes come back re-encoded as UTF-8.
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_EQ(ValueOf(text, "NOTE", "OPACITY"), std::to_string(c.opacity));
        EXPECT_EQ(ValueOf(text, "IP", "EMAIL"), c.email);
        EXPECT_EQ(ValueOf(text, "MINE", "K"), c.unknownSurvives ? "V" : "<absent>");
        // Only the binary row is set aside, and its copy holds the original bytes unchanged.
        EXPECT_EQ(wxFileName::FileExists(file.UnreadablePath()), c.keptAside);
        if (c.keptAside) {
            EXPECT_EQ(ReadFileBytes(file.UnreadablePath()), c.bytes);
        }
    }
}

TEST(settings, numbers_outside_their_range_take_the_default) {
    const struct {
        const char* text;
        int noteOpacity, calendarOpacity, style, posX;
        bool showCalendar;
    } cases[] = {
        {"[NOTE]\nOPACITY=-1\n[CALENDAR]\nOPACITY=256\nSTYLE=3\n", 192, 192, 0, -1, true},
        {"[NOTE]\nOPACITY=99999999999\n[CALENDAR]\nPOS_X=99999999999\nSTYLE=-1\n", 192, 192, 0, -1, true},
        {"[NOTE]\nOPACITY=0\n[CALENDAR]\nOPACITY=255\nSTYLE=2\nPOS_X=-2147483648\n", 0, 255, 2, INT_MIN, true},
        {"[CALENDAR]\nSHOW_CALENDAR=4294967296\n", 192, 192, 0, -1, true},
        {"[CALENDAR]\nSHOW_CALENDAR=0\nPOS_X=2147483648\n", 192, 192, 0, -1, false},
        {"[CALENDAR]\nSHOW_CALENDAR=99999999999999999999999\n", 192, 192, 0, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        const wxString path = dir.File("tessivar.ini");
        ASSERT_TRUE(WriteFileBytes(path, c.text));
        SettingsFile file(path);
        const Settings s = Load(file);
        EXPECT_EQ(s.note.opacity, c.noteOpacity);
        EXPECT_EQ(s.calendar.opacity, c.calendarOpacity);
        EXPECT_EQ(s.calendar.style, c.style);
        EXPECT_EQ(s.calendar.posX, c.posX);
        EXPECT_EQ(s.calendar.show, c.showCalendar);
        ASSERT_TRUE(Save(file, s));
        EXPECT_EQ(ValueOf(ReadFileBytes(path), "NOTE", "OPACITY"), std::to_string(c.noteOpacity));
    }
}

TEST(settings, malformed_lines_are_skipped_and_the_rest_is_read) {
    TempDir dir;
    const wxString path = dir.File("tessivar.ini");
    // The unclosed "[NOTE" and the key-less "=novalue" sit around valid lines; only SHOW_MAC is
    // checked, before and after a save.
    ASSERT_TRUE(WriteFileBytes(path, "garbage without equals\n[NOTE\nOPACITY=77\n[IP]\n=novalue\nSHOW_MAC=0\n"));
    SettingsFile file(path);
    const Settings s = Load(file);
    EXPECT_FALSE(s.ip.showMac);
    ASSERT_TRUE(Save(file, s));
    EXPECT_EQ(ValueOf(ReadFileBytes(path), "IP", "SHOW_MAC"), "0");
}

TEST(settings, a_repeated_group_is_read_as_one_and_saved_once) {
    TempDir dir;
    const wxString path = dir.File("tessivar.ini");
    // The lower-case "[note]" group is merged into NOTE: its FG_COLOUR is read, and the save
    // writes one "[NOTE]" and no "[note]".
    ASSERT_TRUE(WriteFileBytes(path, "[NOTE]\nOPACITY=77\n[IP]\nSHOW_MAC=0\n[note]\nFG_COLOUR=#102030\n"));
    SettingsFile file(path);
    const Settings s = Load(file);
    EXPECT_EQ(s.note.opacity, 77);
    EXPECT_EQ(s.note.text, wxColour(0x10, 0x20, 0x30));
    EXPECT_FALSE(s.ip.showMac);
    ASSERT_TRUE(Save(file, s));
    const std::vector<std::string> skeleton = Skeleton(ReadFileBytes(path));
    EXPECT_EQ(1, std::count(skeleton.begin(), skeleton.end(), "[NOTE]"));
    EXPECT_EQ(0, std::count(skeleton.begin(), skeleton.end(), "[note]"));
}

TEST(settings, a_failed_rewrite_says_why_and_leaves_the_file_alone) {
    const struct {
        const char* name;
        // Builds the obstacle inside the test's folder and returns the settings path to use.
        std::function<wxString(const TempDir&)> prepare;  // the settings path
        const char* reason;                               // the system's words
        bool readOnlyFolder = false;                      // the settings' folder locked
    } cases[] = {
        {"a folder in its place",
         [](const TempDir& dir) {
             wxFileName::Mkdir(dir.File("tessivar.ini"));
             return dir.File("tessivar.ini");
         },
         "Is a directory"},
        {"a missing folder", [](const TempDir& dir) { return dir.File("no-such-folder/tessivar.ini"); },
         "No such file or directory"},
        {"a read-only folder",
         [](const TempDir& dir) {
             const wxString folder = dir.File("locked");
             wxFileName::Mkdir(folder);
             WriteFileBytes(folder + "/tessivar.ini", "[IP]\nEMAIL=x@y.z\n");
             return folder + "/tessivar.ini";
         },
         ReadOnlyFolder::Reason(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = c.prepare(dir);
        // Read before any rewrite attempt, so the file can be shown unchanged afterwards.
        const std::string before = ReadFileBytes(path);
        std::unique_ptr<ReadOnlyFolder> locked;
        // Locked only after the prepare step has written the file; declared after dir, so its
        // destructor runs before TempDir's.
        if (c.readOnlyFolder) locked = std::make_unique<ReadOnlyFolder>(wxFileName(path).GetPath());
        SettingsFile file(path);
        wxString error;
        EXPECT_FALSE(file.Rewrite([](wxFileConfig& cfg) { WriteSettings(cfg, Defaults()); }, &error));
        // The message names the settings' folder and carries the system's reason.
        EXPECT_NE(error.Find(wxFileName(path).GetPath()), wxNOT_FOUND) << error;
        EXPECT_NE(error.Find(c.reason), wxNOT_FOUND) << error;
        EXPECT_EQ(ReadFileBytes(path), before);
        if (locked) {
            // Confirms the prepare step really wrote the file, so the unchanged check above means
            // something.
            EXPECT_EQ(before, "[IP]\nEMAIL=x@y.z\n");
        }
    }
}

// Opening a FIFO waits for a writer: a FIFO, or a link to one, in the
// settings file's place is never waited on. It reads as a file that cannot
// be read, it is not created over, and a rewrite leaves it and says why.
TEST(settings, a_fifo_in_place_of_the_file_holds_nothing_and_is_left_alone) {
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a FIFO" : "a FIFO");
        TempDir dir;
        const wxString path = dir.File("tessivar.ini");
        const wxString fifoPath = link ? dir.File("elsewhere") : path;
        testsupport::FifoInPlace fifo(fifoPath.ToStdString());
        ASSERT_TRUE(fifo.Made());
        if (link) {
            ASSERT_EQ(symlink(fifoPath.fn_str(), path.fn_str()), 0);
        }
        SettingsFile file(path);
        // A backup gives the load something to fall back to, showing that the FIFO is read as a
        // file that cannot be read.
        ASSERT_TRUE(WriteFileBytes(file.BackupPath(), "[IP]\nEMAIL=backup@example.org\n"));

        // Must neither wait on the FIFO nor create a regular file over it.
        file.CreateIfMissing();
        EXPECT_EQ(Load(file).ip.email, "backup@example.org") << "read as a file that cannot be read";
        wxString error;
        EXPECT_FALSE(file.Rewrite([](wxFileConfig& cfg) { WriteSettings(cfg, Defaults()); }, &error));
        // The exact message: the path as given, and the reason.
        EXPECT_EQ(error, "Cannot read \"" + path + "\" (Not a regular file)");
        EXPECT_FALSE(fifo.Waited()) << "the program waited on the FIFO";
        EXPECT_TRUE(fifo.StillThere());
    }
}

TEST(settings, a_settings_file_that_is_a_link_is_written_through_to_its_target) {
    const struct {
        const char* name;
        const char* linkText;   // relative to the settings folder
        bool targetExists;
    } cases[] = {
        {"relative link", "../real/tessivar.ini", true},
        {"absolute link", nullptr, true},
        {"dangling link", "../real/new.ini", false},
        {"link to a link", "chain.ini", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        wxFileName::Mkdir(dir.File("real"));
        wxFileName::Mkdir(dir.File("conf"));
        const wxString target = dir.File(c.targetExists ? "real/tessivar.ini" : "real/new.ini");
        if (c.targetExists) {
            ASSERT_TRUE(WriteFileBytes(target, "[IP]\nEMAIL=linked@example.org\n[MINE]\nK=V\n"));
        }
        // 0640 differs from usual default permissions, so a rewrite that replaced the target with
        // a new file would show up in the mode check.
        chmod(dir.File("real").fn_str(), 0755);
        if (c.targetExists) chmod(target.fn_str(), 0640);
        const wxString link = dir.File("conf/tessivar.ini");
        // With no link text the link holds the target's absolute path.
        const std::string linkText = c.linkText ? c.linkText : target.ToStdString();
        if (std::string(c.name) == "link to a link") {
            // For the chain case the settings link points to chain.ini, itself a relative link
            // from conf to the real file.
            ASSERT_EQ(symlink("../real/tessivar.ini", dir.File("conf/chain.ini").fn_str()), 0);
        }
        ASSERT_EQ(symlink(linkText.c_str(), link.fn_str()), 0);

        SettingsFile file(link);
        Settings s = Load(file);
        s.note.opacity = 100;
        ASSERT_TRUE(Save(file, s));

        struct stat st;
        // lstat examines the link itself rather than what it points to.
        ASSERT_EQ(lstat(link.fn_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays a link";
        const std::string text = ReadFileBytes(target);
        EXPECT_EQ(ValueOf(text, "NOTE", "OPACITY"), "100");
        if (c.targetExists) {
            EXPECT_EQ(ValueOf(text, "IP", "EMAIL"), "linked@example.org");
            EXPECT_EQ(ValueOf(text, "MINE", "K"), "V");
            ASSERT_EQ(stat(target.fn_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0640u) << "the target keeps its permissions";
        }
        wxArrayString leftovers;
        // GetAllFiles searches subfolders too, so temporary or backup files left in conf or real
        // are caught.
        wxDir::GetAllFiles(dir.Path(), &leftovers, "*.ini.*");
        EXPECT_TRUE(leftovers.empty()) << leftovers.size();
    }
}

// Each thread has its own SettingsFile on the same path and saves 40 times; afterwards the file
// must be one complete write from either thread.
TEST(settings, two_writers_at_the_same_moment_never_mix_their_files) {
    TempDir dir;
    const wxString path = dir.File("tessivar.ini");
    ASSERT_TRUE(WriteFileBytes(path, "[MINE]\nK=V\n"));
    const auto writer = [&](const char* email, int& failures) {
        SettingsFile file(path);
        for (int i = 0; i < 40; ++i) {
            Settings s = Defaults();
            s.ip.email = email;
            if (!Save(file, s)) ++failures;
        }
    };
    int failuresA = 0, failuresB = 0;
    std::thread a([&] { writer("a@example.org", failuresA); });
    std::thread b([&] { writer("b@example.org", failuresB); });
    a.join();
    b.join();
    EXPECT_EQ(failuresA + failuresB, 0);
    const std::string text = ReadFileBytes(path);
    const std::string email = ValueOf(text, "IP", "EMAIL");
    EXPECT_TRUE(email == "a@example.org" || email == "b@example.org") << text;
    EXPECT_EQ(ValueOf(text, "MINE", "K"), "V");
    // 45 known groups and keys plus "[MINE]" and "K" make 47 lines; a mixed or doubled file would
    // count differently.
    EXPECT_EQ(Skeleton(text).size(), 47u) << text;
    wxArrayString leftovers;
    wxDir::GetAllFiles(dir.Path(), &leftovers, "tessivar.ini.*");
    EXPECT_TRUE(leftovers.empty()) << leftovers.size();
}
