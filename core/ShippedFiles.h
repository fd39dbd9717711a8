// Where the program finds the files it ships (its help document, its
// translation catalogues): in its working folder, beside its executable, and
// in the folder the install puts them in.
#pragma once

#include <wx/string.h>

#include <vector>

/// The install folder of the shipped files relative to the executable's
/// folder, as the build configured the install ("share/tessivar" when the
/// program is installed at the top of its prefix).
extern const char kShippedFilesFromExecutable[];

/// The folders to look in, in order and each once: the working folder, the
/// folder of `executablePath`, and the install folder relative to it.
/// Without an executable path only the working folder.
std::vector<wxString> ShippedFileFolders(const wxString& executablePath);

/// The first of `folders` that holds the file `name` (a relative path such as
/// "tessivar.html" or "lang/zh_CN/tessivar.mo"), as an absolute path; empty
/// when none does.
wxString FindShippedFile(const wxString& name, const std::vector<wxString>& folders);
