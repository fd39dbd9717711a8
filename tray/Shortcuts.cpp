#include "tray/Shortcuts.h"

#include <wx/dir.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <algorithm>
#include <cstring>

namespace {

// Whether the file begins as something the kernel runs by itself: an ELF
// image or a "#!" interpreter line. Anything else would only run through a
// shell, which is never asked.
bool StartsAsProgram(const wxString& path) {
    wxLogNull quiet;  // an unreadable file is simply no program
    wxFile file;
    if (!file.Open(path))
        return false;
    char head[4] = {};
    const ssize_t read = file.Read(head, sizeof head);
    if (read == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0)
        return true;
    return read >= 2 && head[0] == '#' && head[1] == '!';
}

}  // namespace

std::vector<wxString> ListShortcutFiles(const wxString& folder, std::size_t limit) {
    std::vector<wxString> paths;
    if (!wxDir::Exists(folder))
        return paths;
    wxDir dir(folder);
    if (!dir.IsOpened())
        return paths;

    std::vector<wxString> names;
    wxString name;
    // Hidden entries are asked for and skipped by name, so that a folder of
    // nothing but hidden files cannot confuse the enumeration.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        if (name.StartsWith("."))
            continue;
        // Regular files only (a link to one counts); no devices, pipes or sockets.
        if (wxFileName::FileExists(folder + wxFILE_SEP_PATH + name))
            names.push_back(name);
    }

    // By name as a person reads it: case does not split the list, but two
    // names that differ only in case still have a fixed order.
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) {
        const int byName = a.CmpNoCase(b);
        return byName != 0 ? byName < 0 : a.Cmp(b) < 0;
    });
    if (names.size() > limit)
        names.resize(limit);

    paths.reserve(names.size());
    for (const wxString& n : names)
        paths.push_back(folder + wxFILE_SEP_PATH + n);
    return paths;
}

wxString ShortcutLabel(const wxString& path) {
    const wxString name = wxFileName(path).GetName();
    if (name.length() <= kMaxShortcutLabelLength)
        return name;
    // Both ends stay: the end often tells similar names apart (a version, a date).
    const size_t tail = (kMaxShortcutLabelLength - 1) / 2;
    const size_t head = kMaxShortcutLabelLength - 1 - tail;
    return name.Left(head) + wxUniChar(0x2026) + name.Right(tail);
}

ShortcutKind ClassifyShortcut(const wxString& path) {
    const wxFileName file(path);
    if (file.GetExt() == "desktop")
        return ShortcutKind::DesktopEntry;
    if (file.FileExists() && file.IsFileExecutable() && StartsAsProgram(path))
        return ShortcutKind::Program;
    return ShortcutKind::Document;
}
