// Where the program finds the files it ships (its help document, its
// translation catalogues, its public holidays, its icon): in its working
// folder, beside its executable, and in the folders the install puts them in.
#pragma once

#include <wx/string.h>

#include <vector>

/// The install folder of the help document relative to the executable's
/// folder, as the build configured the install ("../../share/tessivar" for a
/// program in "libexec/tessivar" of its prefix).
extern const char kShippedFilesFromExecutable[];

/// The install folder of the translation catalogues relative to the
/// executable's folder ("../../share/locale"), holding
/// "<language>/LC_MESSAGES/<name>.mo".
extern const char kCataloguesFromExecutable[];

/// The install folder of the icon themes relative to the executable's
/// folder ("../../share/icons"), holding "hicolor/<size>/apps/<name>.png".
extern const char kIconThemesFromExecutable[];

/// What is looked for: each kind has its own places.
enum class ShippedKind {
    Document,    ///< the working folder, beside the executable, the install folder
    Catalogues,  ///< the working folder and its "lang", the install's catalogue folder
    IconThemes,  ///< the install's icon theme folder only: the desktop looks nowhere else
    Data,        ///< beside the executable, the install folder; never the working
                 ///< folder, which holds the user's own files of the same names
};

/// The folders to look in for a kind of file, in order and each once.
/// Without an executable path only those of the working folder.
std::vector<wxString> ShippedFileFolders(const wxString& executablePath,
                                         ShippedKind kind = ShippedKind::Document);

/// The names of the help document for a user-interface language (a
/// catalogue's language such as "zh_CN"; empty for the English texts), the
/// most fitting first and the English one last: "tessivar.zh_CN.html",
/// "tessivar.zh.html", "tessivar.html" for `baseName` "tessivar".
std::vector<wxString> HelpDocumentNames(const wxString& baseName, const wxString& language);

/// The first of `folders` that holds the file `name` (a relative path such as
/// "tessivar.html" or "zh_CN/LC_MESSAGES/tessivar.mo"), as an absolute path;
/// empty when none does.
wxString FindShippedFile(const wxString& name, const std::vector<wxString>& folders);
