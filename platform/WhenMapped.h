// Something to do once a top-level window is really on the screen. Showing a
// window only asks the window manager to map it; the manager places it (on
// top of the others, as a rule) when it gets round to it, which under load
// can be well after the program's next idle time.
#pragma once

#include <functional>

class wxTopLevelWindow;

/// Calls `action` once the window manager has mapped `window`: at once when
/// it is on the screen already, otherwise from the event loop when it gets
/// there. Never called if the window is destroyed first.
void CallWhenMapped(wxTopLevelWindow* window, std::function<void()> action);
