// Finding the files the program ships: the help document in the working
// folder, beside the executable and where the install puts it; catalogues in
// the working folder, its "lang" and where the install puts them; the icon
// only where the install puts the desktop's icon themes.
#include "core/ShippedFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Bit flags for the folders a case can put its file in; bit i picks folders[i] in the test below,
// so Working | Beside is 5 and selects folders 0 and 2.
enum Place { Working = 1, WorkingLang = 2, Beside = 4, Installed = 8 };

// A folder for the program as deep in `prefix` as the install folders are
// above it, so that those stay inside the temporary prefix.
wxString ProgramFolderIn(const wxString& prefix) {
    wxString folder = prefix;
    // Replace of ".." by itself changes nothing and returns how many ".." the relative path holds;
    // one "/up" is added for each one in all three paths, so the program folder is deep enough
    // that each of them, resolved from it, still ends inside the prefix.
    for (const char* up : {kShippedFilesFromExecutable, kCataloguesFromExecutable, kIconThemesFromExecutable})
        for (size_t n = wxString(up).Replace("..", ".."); n > 0; --n) folder += "/up";
    return folder;
}

}  // namespace

// Each case writes a one-byte file into the folders its mask names, then expects the lookup to
// return that file's path in the first folder of the kind's search order that holds it, or an
// empty string.
TEST(ShippedFiles, EachKindInItsPlacesFirstFoundFirst) {
    const ShippedKind document = ShippedKind::Document, catalogues = ShippedKind::Catalogues,
                      icons = ShippedKind::IconThemes, data = ShippedKind::Data;
    const struct {
        const char* name;
        ShippedKind kind;
        wxString file;
        // A mask of Place bits; foundIn below is a single bit, or 0.
        int placedIn;
        int foundIn;  // 0: not found
    } cases[] = {
        {"only in the working folder", document, "tessivar.html", Working, Working},
        {"only beside the program", document, "tessivar.html", Beside, Beside},
        {"only where the install put it", document, "tessivar.html", Installed, Installed},
        {"everywhere", document, "tessivar.html", Working | Beside | Installed, Working},
        {"beside and installed", document, "tessivar.html", Beside | Installed, Beside},
        {"nowhere", document, "tessivar.html", 0, 0},
        {"a catalogue in the working folder", catalogues, "zh_CN/tessivar.mo", Working, Working},
        {"a catalogue in lang", catalogues, "zh_CN/tessivar.mo", WorkingLang, WorkingLang},
        {"an installed catalogue", catalogues, "zh_CN/LC_MESSAGES/tessivar.mo", Installed, Installed},
        {"the working folder before lang", catalogues, "zh_CN/tessivar.mo", Working | WorkingLang,
         Working},
        {"lang before the install", catalogues, "zh_CN/LC_MESSAGES/tessivar.mo",
         WorkingLang | Installed, WorkingLang},
        {"a catalogue beside the program is not looked for", catalogues, "zh_CN/tessivar.mo", Beside,
         0},
        {"an installed icon", icons, "hicolor/48x48/apps/tessivar.png", Installed, Installed},
        {"an icon outside the install is not looked for", icons, "hicolor/48x48/apps/tessivar.png",
         Working | Beside, 0},
        // The working folder's holidays are the user's own, never the shipped ones.
        {"data beside the program", data, "holidays/cn-public-holidays.ics", Working | Beside | Installed,
         Beside},
        {"installed data", data, "holidays/cn-public-holidays.ics", Working | Installed, Installed},
        {"data only in the working folder", data, "holidays/cn-public-holidays.ics", Working, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir working(true);
        TempDir prefix;
        const wxString programFolder = ProgramFolderIn(prefix.Path());
        // Only this path is handed to the lookup; no file is ever written at it.
        const wxString executable = programFolder + "/tessivar";
        // Document and Data share kShippedFilesFromExecutable; catalogues and icon themes each
        // have their own relative path to their installed folder.
        const char* fromExecutable = c.kind == catalogues ? kCataloguesFromExecutable
                                     : c.kind == icons    ? kIconThemesFromExecutable
                                                          : kShippedFilesFromExecutable;
        wxFileName installed = wxFileName::DirName(programFolder + "/" + fromExecutable);
        // Resolving the ".." segments makes the installed folder comparable as text with the
        // prefix, and it is the folder the expected path is built from.
        installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        // Without this check, too shallow a program folder would make the test write files outside
        // its temporary folders.
        ASSERT_TRUE(installed.GetPath().StartsWith(prefix.Path() + "/")) << installed.GetPath();
        // The order matches the Place bits: working folder, its "lang", the program folder, the
        // installed folder.
        const wxString folders[] = {working.Path(), working.Path() + "/lang", programFolder,
                                    installed.GetPath()};

        // Stays -1 when foundIn is 0, since no bit of the loop equals 0.
        int foundIn = -1;
        for (int i = 0; i < 4; ++i) {
            // For example, foundIn Beside is 4, which equals 1 << 2, so the expected folder is
            // folders[2], the program folder.
            if (c.foundIn == (1 << i)) foundIn = i;
            if (!(c.placedIn & (1 << i))) continue;
            const wxFileName file(folders[i] + "/" + c.file);
            // A full mkdir also makes the subfolders in the file's name, such as
            // zh_CN/LC_MESSAGES.
            ASSERT_TRUE(wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
            ASSERT_TRUE(WriteFileBytes(file.GetFullPath(), "x"));
        }
        const wxString found = FindShippedFile(c.file, ShippedFileFolders(executable, c.kind));
        EXPECT_EQ(found, foundIn < 0 ? wxString() : wxFileName(folders[foundIn] + "/" + c.file).GetFullPath());
    }
}

// The names go from the full language code, through its part before the underscore, to the plain
// name; an empty language gives only the plain name.
TEST(ShippedFiles, HelpDocumentsOfTheLanguageFirstThenEnglish) {
    const struct {
        wxString language;
        std::vector<wxString> names;
    } cases[] = {
        {"zh_CN", {"tessivar.zh_CN.html", "tessivar.zh.html", "tessivar.html"}},
        {"zh", {"tessivar.zh.html", "tessivar.html"}},
        {"", {"tessivar.html"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpDocumentNames("tessivar", c.language), c.names) << c.language;
}

TEST(ShippedFiles, EachFolderIsLookedInOnce) {
    TempDir working(true);
    for (ShippedKind kind : {ShippedKind::Document, ShippedKind::Catalogues}) {
        // With the executable inside the working folder, the folder beside the program is the
        // working folder itself, so the pairwise check below shows it is listed only once.
        const std::vector<wxString> folders = ShippedFileFolders(working.File("tessivar"), kind);
        ASSERT_FALSE(folders.empty());
        EXPECT_EQ(folders.front(), working.Path());
        for (size_t i = 0; i < folders.size(); ++i)
            for (size_t j = i + 1; j < folders.size(); ++j) EXPECT_NE(folders[i], folders[j]);
    }
    // Without an executable path only the working folder is left, and for catalogues its "lang"
    // after it.
    EXPECT_EQ(ShippedFileFolders(""), std::vector<wxString>{working.Path()});
    EXPECT_EQ(ShippedFileFolders("", ShippedKind::Catalogues),
              (std::vector<wxString>{working.Path(), working.Path() + "/lang"}));
}
