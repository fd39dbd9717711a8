// Starting the user's programs and desktop launchers. Nothing here goes
// through a shell, and nothing waits for what it started.
#pragma once

#include <wx/string.h>

/// Runs the program file `path` with no arguments as a process of its own:
/// the file itself, never a search path, and never a shell when the kernel
/// cannot run the file (blanks in the path are part of the name). Returns
/// false when the process could not be started.
bool StartProgram(const wxString& path);

/// Starts the application that the desktop entry (".desktop" launcher) at
/// `path` describes. Returns false when the entry is not valid or the start failed.
bool LaunchDesktopEntry(const wxString& path);
