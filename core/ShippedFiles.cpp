#include "core/ShippedFiles.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>

const char kShippedFilesFromExecutable[] = TESSIVAR_SHIPPED_FILES_FROM_EXECUTABLE;

std::vector<wxString> ShippedFileFolders(const wxString& executablePath) {
    std::vector<wxString> folders{wxGetCwd()};
    if (!executablePath.empty()) {
        const wxString beside = wxFileName(executablePath).GetPath();
        // Relative to the executable, so that an installed tree can move.
        wxFileName installed = wxFileName::DirName(beside + wxFILE_SEP_PATH + kShippedFilesFromExecutable);
        installed.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
        for (const wxString& folder : {beside, installed.GetPath()})
            if (std::find(folders.begin(), folders.end(), folder) == folders.end())
                folders.push_back(folder);
    }
    return folders;
}

wxString FindShippedFile(const wxString& name, const std::vector<wxString>& folders) {
    for (const wxString& folder : folders) {
        wxFileName file(folder + wxFILE_SEP_PATH + name);
        if (file.FileExists()) {
            file.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
            return file.GetFullPath();
        }
    }
    return wxString();
}
