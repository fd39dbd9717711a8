// Opening a file or folder with the desktop's default application.
#pragma once

#include <wx/string.h>

/// Opens `path` with the default application for its content type, never
/// through a shell. When no application is associated, offers the desktop's
/// "Open With" chooser (when `parentForChooser` is not null the chooser is
/// modal to it). Returns false when nothing was started.
bool OpenWithDefaultApplication(const wxString& path, void* parentForChooser = nullptr);
