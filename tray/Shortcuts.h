// The user's program shortcuts: the files directly inside the shortcut
// folder, what the menu calls them and how each is started. Needs no display.
#pragma once

#include <wx/string.h>

#include <cstddef>
#include <vector>

/// How a shortcut file is started.
enum class ShortcutKind {
    Program,       ///< executable files the kernel runs itself (ELF binaries, "#!" scripts)
    DesktopEntry,  ///< ".desktop" launchers, the desktop's shell links
    Document,      ///< anything else: opened with its default application
};

/// The most shortcut entries the tray menu shows.
constexpr std::size_t kMaxShortcutEntries = 201;

/// Paths (folder joined with file name) of the regular files directly inside
/// `folder`, hidden files and sub-folders left out, sorted by name, at most
/// `limit` of them. Empty when the folder is missing.
std::vector<wxString> ListShortcutFiles(const wxString& folder,
                                        std::size_t limit = kMaxShortcutEntries);

/// The longest menu label of a shortcut, in characters.
constexpr std::size_t kMaxShortcutLabelLength = 40;

/// The menu label of a shortcut: its file name without folder and extension;
/// a longer name than kMaxShortcutLabelLength keeps its beginning and its
/// end with an ellipsis between them.
wxString ShortcutLabel(const wxString& path);

/// How the shortcut at `path` is started. A file starts as a program only
/// when it is executable and the kernel can run it by itself; anything else
/// with the execute bit (a text copied from a FAT or SMB share, say) is a
/// document and never goes to a shell.
ShortcutKind ClassifyShortcut(const wxString& path);
