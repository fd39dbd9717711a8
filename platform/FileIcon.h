// The small icon the desktop shows for a file.
#pragma once

#include <wx/bitmap.h>
#include <wx/string.h>

/// The file's icon from the desktop's icon theme at `size` x `size` pixels:
/// a desktop launcher's own icon, otherwise the icon of the file's content
/// type, with the link emblem on a symbolic link. The null bitmap when the
/// theme has no icon for it.
wxBitmap SmallFileIcon(const wxString& path, int size = 16);
