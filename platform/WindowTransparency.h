// Window-wide opacity and the transparent colour key of top-level windows.
#pragma once

class wxColour;
class wxTopLevelWindow;

/// Gives the whole window the opacity `alpha` (0 invisible .. 255 opaque; seen
/// under a compositing manager only) and drops a colour key. False when the
/// toolkit refused.
bool SetWindowAlpha(wxTopLevelWindow* window, int alpha);

/// Makes every pixel of colour `key` in the window's content see-through and
/// the rest opaque (an X shape, so no compositing manager is needed). The shape
/// follows the content: it is rebuilt after the window or any of its children
/// repaints or changes size, and when the window is shown.
bool SetWindowColourKey(wxTopLevelWindow* window, const wxColour& key);

/// Whether `window` has a colour key.
bool HasWindowColourKey(const wxTopLevelWindow* window);

/// Rebuilds the colour-key shape soon; for content drawn without a paint event
/// (or on children added after the key was set). Does nothing without a key.
void RequestShapeRebuild(wxTopLevelWindow* window);
