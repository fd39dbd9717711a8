// The visual attributes of the program's own controls: those of their parent,
// so a control without colours of its own sits on whatever the parent shows.
#pragma once

#include <wx/window.h>

/// The parent's font, foreground and background colour; `fallback` without a parent.
inline wxVisualAttributes ParentAttributes(const wxWindow* window, const wxVisualAttributes& fallback) {
    const wxWindow* parent = window->GetParent();
    if (!parent)
        return fallback;
    wxVisualAttributes attrs;
    attrs.font = parent->GetFont();
    attrs.colFg = parent->GetForegroundColour();
    attrs.colBg = parent->GetBackgroundColour();
    return attrs;
}
