// Finding the files the program ships: in the working folder, beside the
// executable, and where the install puts them, first found first.
#include "core/ShippedFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

enum Place { Working = 1, Beside = 2, Installed = 4 };

}  // namespace

TEST(ShippedFiles, TheWorkingFolderThenBesideTheProgramThenTheInstallFolder) {
    const struct {
        const char* name;
        wxString file;
        int placedIn;
        int foundIn;  // 0: not found
    } cases[] = {
        {"only in the working folder", "tessivar.html", Working, Working},
        {"only beside the program", "tessivar.html", Beside, Beside},
        {"only where the install put it", "tessivar.html", Installed, Installed},
        {"everywhere", "tessivar.html", Working | Beside | Installed, Working},
        {"beside and installed", "tessivar.html", Beside | Installed, Beside},
        {"nowhere", "tessivar.html", 0, 0},
        {"a catalogue in a sub-folder", "lang/zh_CN/tessivar.mo", Installed, Installed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir working(true);
        TempDir prefix;
        const wxString executable = prefix.File("tessivar");
        wxFileName installed = wxFileName::DirName(prefix.Path() + "/" + kShippedFilesFromExecutable);
        installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        const wxString folders[] = {working.Path(), prefix.Path(), installed.GetPath()};

        for (int i = 0; i < 3; ++i) {
            if (!(c.placedIn & (1 << i))) continue;
            const wxFileName file(folders[i] + "/" + c.file);
            ASSERT_TRUE(wxFileName::Mkdir(file.GetPath(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
            ASSERT_TRUE(WriteFileBytes(file.GetFullPath(), "<html></html>"));
        }
        const wxString found = FindShippedFile(c.file, ShippedFileFolders(executable));
        if (c.foundIn == 0) {
            EXPECT_EQ(found, "");
        } else {
            const int i = c.foundIn == Working ? 0 : c.foundIn == Beside ? 1 : 2;
            EXPECT_EQ(found, wxFileName(folders[i] + "/" + c.file).GetFullPath());
        }
    }
}

TEST(ShippedFiles, EachFolderIsLookedInOnce) {
    TempDir working(true);
    const std::vector<wxString> folders = ShippedFileFolders(working.File("tessivar"));
    ASSERT_FALSE(folders.empty());
    EXPECT_EQ(folders.front(), working.Path());
    for (size_t i = 0; i < folders.size(); ++i)
        for (size_t j = i + 1; j < folders.size(); ++j) EXPECT_NE(folders[i], folders[j]);
    EXPECT_EQ(ShippedFileFolders(""), std::vector<wxString>{working.Path()});
}
