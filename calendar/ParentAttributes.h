// The visual attributes of the program's own controls: those of their parent,
// so a control without colours of its own sits on whatever the parent shows.
#pragma once

#include <wx/window.h>

/// The parent's font, foreground and background colour; `fallback` without a parent.
inline wxVisualAttributes ParentAttributes(const wxWindow* window, const wxVisualAttributes& fallback) {
    const wxWindow* parent = window->GetParent();
    if (!parent)
        return fallback;
    // One query of the parent's defaults, then its own colours where it has
    // them: each getter of a window without its own value asks its defaults
    // again, and on GTK those come from slow theme look-ups, so three getters
    // per level would multiply through every level of nesting.
    wxVisualAttributes attrs = parent->GetDefaultAttributes();
    if (parent->UseBackgroundColour())
        attrs.colBg = parent->GetBackgroundColour();
    if (parent->UseForegroundColour())
        attrs.colFg = parent->GetForegroundColour();
    attrs.font = parent->GetFont();
    return attrs;
}
