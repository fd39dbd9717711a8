// The shortcut folder as the tray reads it: which files count, their order,
// labels and how each kind is started.
#include "tray/Shortcuts.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Writes a one-byte file and sets its mode outright, so whether it is executable depends only on
// `executable` and not on the process umask; returns the full path for later comparison.
wxString Make(const TempDir& dir, const wxString& name, bool executable = false) {
    const wxString path = dir.File(name);
    WriteFileBytes(path, "x");
    chmod(path.fn_str(), executable ? 0755 : 0644);
    return path;
}

// Keeps only the last path component of each entry, so expectations name plain files whatever the
// temporary folder's location.
std::vector<wxString> Names(const std::vector<wxString>& paths) {
    std::vector<wxString> names;
    for (const wxString& p : paths)
        names.push_back(wxFileName(p).GetFullName());
    return names;
}

}  // namespace

// The folder itself is never created, so listing must cope with a path that does not exist and
// give an empty list.
TEST(ShortcutFolder, MissingFolderListsNothing) {
    TempDir dir;
    EXPECT_TRUE(ListShortcutFiles(dir.File("ShortcutMenu")).empty());
}

TEST(ShortcutFolder, RegularFilesOnlyWithoutHiddenOnesOrSubFolders) {
    TempDir dir;
    Make(dir, "Notepad.lnk");
    Make(dir, ".hidden");
    Make(dir, ".hidden.desktop");
    wxFileName::Mkdir(dir.File("sub"));
    Make(dir, "sub/inside.txt");
    wxFileName::Mkdir(dir.File(".hiddendir"));
    ASSERT_EQ(mkfifo(dir.File("pipe").fn_str(), 0644), 0);
    ASSERT_EQ(symlink(dir.File("Notepad.lnk").fn_str(), dir.File("link to file").fn_str()), 0);
    ASSERT_EQ(symlink(dir.File("sub").fn_str(), dir.File("link to folder").fn_str()), 0);
    ASSERT_EQ(symlink(dir.File("gone").fn_str(), dir.File("broken link").fn_str()), 0);

    // Of the nine entries made at the top level, only the plain file and the link that resolves to
    // one should be listed: the fifo, the folder, the link to it, the dangling link and every
    // dot-name are dropped, and files inside sub are not searched.
    const std::vector<wxString> paths = ListShortcutFiles(dir.Path());
    // "link to file" precedes "Notepad.lnk" although lowercase sorts after capitals byte by byte,
    // so the listing order ignores case.
    EXPECT_EQ(Names(paths), (std::vector<wxString>{"link to file", "Notepad.lnk"}));
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths[0], dir.Path() + "/link to file") << "folder name joined with file name";
}

TEST(ShortcutFolder, SortedByNameAsPeopleReadIt) {
    TempDir dir;
    for (const char* name : {"b.txt", "B.txt", "a", "C.desktop", "10.sh", "2.sh"})
        Make(dir, name);
    // Digits compare as characters, not numbers ("10.sh" before "2.sh"), and names equal apart
    // from case put the capital first ("B.txt" before "b.txt").
    EXPECT_EQ(Names(ListShortcutFiles(dir.Path())),
              (std::vector<wxString>{"10.sh", "2.sh", "a", "B.txt", "b.txt", "C.desktop"}));
}

TEST(ShortcutFolder, AtMostTheMenuLimitFirstByName) {
    TempDir dir;
    // Files are created in reverse name order, so the result cannot come from creation order; the
    // cut is taken after sorting, keeping the lowest names.
    for (int i = 249; i >= 0; --i)
        Make(dir, wxString::Format("file%03d.txt", i));
    const std::vector<wxString> names = Names(ListShortcutFiles(dir.Path()));
    ASSERT_EQ(names.size(), kMaxShortcutEntries);
    EXPECT_EQ(names.front(), "file000.txt");
    EXPECT_EQ(names.back(), "file200.txt");
    // An explicit limit above the file count returns all 250.
    EXPECT_EQ(ListShortcutFiles(dir.Path(), 1000).size(), 250u);
}

TEST(ShortcutFolder, LabelIsTheNameWithoutFolderAndExtensionShortenedInTheMiddle) {
    const wxString longName = "A very long program name that would stretch the menu - version 2024";
    const struct {
        wxString path;
        wxString label;
    } cases[] = {
        {"ShortcutMenu/Notepad.lnk", "Notepad"},
        {"ShortcutMenu/archive.tar.gz", "archive.tar"},
        {"ShortcutMenu/README", "README"},
        {"ShortcutMenu/run me now.sh", "run me now"},
        {"/abs/dir.with.dots/Tool.EXE", "Tool"},
        {"ShortcutMenu/" + wxString('x', 40) + ".txt", wxString('x', 40)},
        {"ShortcutMenu/" + longName + ".desktop",
         wxString("A very long program ") + wxUniChar(0x2026) + "menu - version 2024"},
        {"ShortcutMenu/" + wxString(L"\u4e2d") + wxString('y', 40) + ".txt",
         wxString(L"\u4e2d") + wxString('y', 19) + wxUniChar(0x2026) + wxString('y', 19)},
    };
    // Only the last extension is removed, dots in folders are ignored, and lengths count
    // characters: forty x's are kept whole, while 中 plus forty y's (41 characters) becomes 中,
    // nineteen y's, an ellipsis and nineteen y's, 40 in all, like the long name's 20 + 1 + 19.
    for (const auto& c : cases) {
        const wxString label = ShortcutLabel(c.path);
        EXPECT_EQ(label, c.label) << c.path;
        EXPECT_LE(label.length(), kMaxShortcutLabelLength) << c.path;
    }
}

TEST(ShortcutFolder, OnlyFilesTheKernelRunsStartAsPrograms) {
    TempDir dir;
    // Explicit lengths keep the embedded zero bytes in the strings.
    const std::string elf("\x7f" "ELF\x02\x01\x01\x00", 8);
    const std::string windows("MZ\x90\x00", 4);
    const struct {
        const char* name;
        std::string content;
        bool executable;
        ShortcutKind kind;
    } cases[] = {
        {"program", elf, true, ShortcutKind::Program},
        {"script.sh", "#!/bin/sh\ntrue\n", true, ShortcutKind::Program},
        {"TOOL.EXE", "#!/bin/sh\ntrue\n", true, ShortcutKind::Program},
        // A shell would run these: execvp falls back to /bin/sh.
        {"notes.txt", "touch MARKER\n", true, ShortcutKind::Document},
        {"no extension", "touch MARKER\n", true, ShortcutKind::Document},
        {"one byte", "#", true, ShortcutKind::Document},
        {"empty", "", true, ShortcutKind::Document},
        {"setup.exe", windows, false, ShortcutKind::Document},
        {"Setup2.Exe", windows, true, ShortcutKind::Document},
        {"elf without the bit", elf, false, ShortcutKind::Document},
        {"script2.sh", "#!/bin/sh\ntrue\n", false, ShortcutKind::Document},
        {"app.desktop", "[Desktop Entry]\n", false, ShortcutKind::DesktopEntry},
        {"trusted.desktop", "#!/usr/bin/env xdg-open\n[Desktop Entry]\n", true,
         ShortcutKind::DesktopEntry},
        {"readme.exe.txt", "x", false, ShortcutKind::Document},
        {"Notepad.lnk", "x", false, ShortcutKind::Document},
    };
    // Program needs both the execute bit and an ELF or "#!" start; ".desktop" wins whatever the
    // bit or first line, and an executable "MZ" file stays a Document.
    for (const auto& c : cases) {
        const wxString path = dir.File(c.name);
        WriteFileBytes(path, c.content);
        chmod(path.fn_str(), c.executable ? 0755 : 0644);
        EXPECT_EQ(ClassifyShortcut(path), c.kind) << c.name;
    }
    // A path that does not exist falls back to Document.
    EXPECT_EQ(ClassifyShortcut(dir.File("gone")), ShortcutKind::Document);
}
