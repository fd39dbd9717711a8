// Where a top-level window goes in the window manager's stacking order.
#pragma once

class wxTopLevelWindow;

/// Shows `window` above the program's other windows. A window manager may map
/// a new window that it does not give the focus at the bottom of its layer
/// (openbox does so while no window has the focus), and it only stacks windows
/// it manages; so the window is raised again once the window manager has
/// mapped it.
void ShowOnTop(wxTopLevelWindow* window);
