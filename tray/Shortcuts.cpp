#include "tray/Shortcuts.h"

#include <wx/dir.h>
#include <wx/filename.h>

#include <algorithm>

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
    return wxFileName(path).GetName();
}

ShortcutKind ClassifyShortcut(const wxString& path) {
    const wxFileName file(path);
    const wxString ext = file.GetExt();
    if (ext.IsSameAs("exe", false))
        return ShortcutKind::Program;
    if (ext == "desktop")
        return ShortcutKind::DesktopEntry;
    if (file.IsFileExecutable())
        return ShortcutKind::Program;
    return ShortcutKind::Document;
}
