/*
 * Works out where the program's shipped files are and finds them. ShippedFileFolders gives the
 * folders to search in order, HelpDocumentNames gives the help document's candidate names from
 * most to least fitting, and FindShippedFile tries one name across those folders. A caller can try
 * each name in turn and keep the first path that is not empty. The install-relative folders come
 * from build-time macros.
 */
#include "core/ShippedFiles.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>

// These three constants hold the build-configured relative folders; ShippedFileFolders picks one
// of them by kind.
const char kShippedFilesFromExecutable[] = TESSIVAR_SHIPPED_FILES_FROM_EXECUTABLE;
const char kCataloguesFromExecutable[] = TESSIVAR_CATALOGUES_FROM_EXECUTABLE;
const char kIconThemesFromExecutable[] = TESSIVAR_ICON_THEMES_FROM_EXECUTABLE;

std::vector<wxString> ShippedFileFolders(const wxString& executablePath, ShippedKind kind) {
    const wxString working = wxGetCwd();
    std::vector<wxString> candidates;
    // The working folder holds the user's own files, among them a holidays
    // folder of the same name as the shipped one.
    if (kind == ShippedKind::Document || kind == ShippedKind::Catalogues)
        candidates.push_back(working);
    if (kind == ShippedKind::Catalogues)
        candidates.push_back(working + wxFILE_SEP_PATH + "lang");
    // With no executable path only the working-folder entries remain, so IconThemes and Data get
    // an empty list.
    if (!executablePath.empty()) {
        const wxString beside = wxFileName(executablePath).GetPath();
        // Documents and data lie where the help document does.
        if (kind == ShippedKind::Document || kind == ShippedKind::Data)
            candidates.push_back(beside);
        // Relative to the executable, so that an installed tree can move.
        const char* fromExecutable = kind == ShippedKind::Catalogues   ? kCataloguesFromExecutable
                                     : kind == ShippedKind::IconThemes ? kIconThemesFromExecutable
                                                                       : kShippedFilesFromExecutable;
        // DirName treats the joined text as a folder; Normalize resolves ".." and makes it
        // absolute, so "/opt/p/libexec/tessivar" plus "../../share/tessivar" gives
        // "/opt/p/share/tessivar".
        wxFileName installed = wxFileName::DirName(beside + wxFILE_SEP_PATH + fromExecutable);
        installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        candidates.push_back(installed.GetPath());
    }
    // This drops repeats and keeps the first position, for example when the executable sits in the
    // working folder; only identical strings count as repeats.
    std::vector<wxString> folders;
    for (const wxString& folder : candidates)
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    return folders;
}

std::vector<wxString> HelpDocumentNames(const wxString& baseName, const wxString& language) {
    std::vector<wxString> names;
    if (!language.empty()) {
        names.push_back(baseName + "." + language + ".html");
        // For "zh_CN" the base is "zh", which adds "base.zh.html"; for "de" it equals the
        // language, so no duplicate name is added.
        const wxString base = language.BeforeFirst('_');
        if (base != language)
            names.push_back(baseName + "." + base + ".html");
    }
    names.push_back(baseName + ".html");
    return names;
}

wxString FindShippedFile(const wxString& name, const std::vector<wxString>& folders) {
    for (const wxString& folder : folders) {
        wxFileName file(folder + wxFILE_SEP_PATH + name);
        if (file.FileExists()) {
            // Normalize resolves a relative folder against the current working directory, so the
            // returned path is absolute.
            file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
            return file.GetFullPath();
        }
    }
    return wxString();
}
