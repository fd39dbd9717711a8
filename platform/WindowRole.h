// What a top-level window is among the program's windows, as the window
// manager sees it (the X11 window role): every window of the program has the
// same class, and the calendar and the notes have no title, so window-manager
// rules, session managers and scripts tell them apart by their role.
#pragma once

class wxTopLevelWindow;

/// Gives `window` the role `role` ("calendar", "note", ...), also when it
/// is shown later. Does nothing where the desktop has no such notion.
void SetWindowRole(wxTopLevelWindow* window, const char* role);
