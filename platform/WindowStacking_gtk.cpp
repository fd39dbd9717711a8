#include "platform/WindowStacking.h"

#include "platform/WhenMapped.h"

#include <wx/debug.h>
#include <wx/toplevel.h>

void ShowOnTop(wxTopLevelWindow* window) {
    wxCHECK_RET(window, "no window to show");
    window->Show();
    // Raise() presents the window: on top, with the focus.
    CallWhenMapped(window, [window] { window->Raise(); });
}
