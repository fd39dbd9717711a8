#include "platform/DesktopPin.h"

#include "platform/WindowTransparency.h"

#include <wx/debug.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/toplevel.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

// The pinning wished for a GtkWindow, and what pinning changed so that
// releasing gives it back; kept on the widget, so it lives as long as the window.
struct PinState {
    bool pinned = false;
    gboolean skipTaskbar = FALSE;
    gboolean skipPager = FALSE;
};
const char kPinKey[] = "tessivar-pin";

std::function<bool()>& CompositionProbe() {
    static std::function<bool()> probe;
    return probe;
}

GtkWindow* NativeWindow(const wxTopLevelWindow* window) {
    if (!window)
        return nullptr;
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    return widget && GTK_IS_WINDOW(widget) ? GTK_WINDOW(widget) : nullptr;
}

PinState* FindPinState(GtkWindow* native) {
    return native ? static_cast<PinState*>(g_object_get_data(G_OBJECT(native), kPinKey)) : nullptr;
}

// GTK hands keep-below and sticky to the window manager at every map, as they
// were when the window was last unmapped. GDK never reports "sticky" under
// window managers that show it only as _NET_WM_DESKTOP (openbox), and a
// change still on its way is missed, so the wish is put back after each unmap.
void KeepWishOverUnmap(GtkWidget* widget, gpointer) {
    const PinState* state = FindPinState(GTK_WINDOW(widget));
    if (!state)
        return;
    gtk_window_set_keep_below(GTK_WINDOW(widget), state->pinned);
    if (state->pinned)
        gtk_window_stick(GTK_WINDOW(widget));
    else
        gtk_window_unstick(GTK_WINDOW(widget));
}

}  // namespace

bool IsCompositionEnabled() {
    const auto& probe = CompositionProbe();
    // An X11 desktop has no composition mode that conflicts with pinning.
    return probe ? probe() : false;
}

void SetCompositionProbe(std::function<bool()> probe) {
    CompositionProbe() = std::move(probe);
}

bool SetDesktopParent(wxTopLevelWindow* window, bool embed) {
    GtkWindow* native = NativeWindow(window);
    if (!native)
        return false;
    PinState* state = FindPinState(native);
    if (!state) {
        state = new PinState;
        g_object_set_data_full(G_OBJECT(native), kPinKey, state,
                               [](gpointer p) { delete static_cast<PinState*>(p); });
        g_signal_connect_after(native, "unmap", G_CALLBACK(&KeepWishOverUnmap), nullptr);
    }
    // GTK keeps these for a window not shown yet and applies them when it is.
    if (embed) {
        if (!state->pinned) {
            state->skipTaskbar = gtk_window_get_skip_taskbar_hint(native);
            state->skipPager = gtk_window_get_skip_pager_hint(native);
        }
        state->pinned = true;
        gtk_window_set_keep_below(native, TRUE);
        gtk_window_stick(native);
        gtk_window_set_skip_taskbar_hint(native, TRUE);
        gtk_window_set_skip_pager_hint(native, TRUE);
    } else {
        gtk_window_set_keep_below(native, FALSE);
        gtk_window_unstick(native);
        if (state->pinned) {
            gtk_window_set_skip_taskbar_hint(native, state->skipTaskbar);
            gtk_window_set_skip_pager_hint(native, state->skipPager);
        }
        state->pinned = false;
        // Keeping below dropped "stay on top"; the window's style still asks for it.
        if (window->HasFlag(wxSTAY_ON_TOP))
            gtk_window_set_keep_above(native, TRUE);
    }
    return true;
}

bool IsPinnedToDesktop(const wxTopLevelWindow* window) {
    const PinState* state = FindPinState(NativeWindow(window));
    return state && state->pinned;
}

bool PinToDesktop(wxTopLevelWindow* window, bool embed, int opacity) {
    wxCHECK_MSG(window, false, "no window to pin");
    opacity = std::clamp(opacity, 0, 255);
    if (!embed) {
        SetWindowAlpha(window, opacity);
        SetDesktopParent(window, false);
        return true;
    }
    if (opacity != 0)
        SetWindowAlpha(window, opacity);
    else
        SetWindowColourKey(window, window->GetBackgroundColour());
    if (IsCompositionEnabled()) {
        wxMessageBox(_("Please disable AERO theme before pinning to desktop"), _("Message"),
                     wxOK | wxICON_INFORMATION, nullptr);
        return false;
    }
    SetDesktopParent(window, true);
    return true;
}
