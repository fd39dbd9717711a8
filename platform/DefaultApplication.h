// Opening a file or folder with the desktop's default application.
#pragma once

#include <wx/string.h>

class wxWindow;

/// Opens `path` (a file, or a folder in the file manager) with the default
/// application for its content type, never through a shell. When no
/// application is associated, shows the desktop's "Open With" chooser for
/// it, transient for `parentForChooser` when given, and returns at once: the
/// chosen application starts when the user picks one. Returns false when
/// nothing was started and no chooser is shown (for example, the file is gone).
bool OpenWithDefaultApplication(const wxString& path, wxWindow* parentForChooser = nullptr);
