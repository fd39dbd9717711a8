// Pinning top-level windows into the desktop: below every other window, on
// every workspace, out of the taskbar and the pager.
#pragma once

#include <functional>

class wxTopLevelWindow;

/// Whether desktop composition forbids pinning. On Linux nothing does, so the
/// answer is false unless a probe was set.
bool IsCompositionEnabled();

/// Replaces the composition test (so that tests reach the refusal); an empty
/// function brings back the platform's own answer.
void SetCompositionProbe(std::function<bool()> probe);

/// Pins `window` into the desktop (embed true) or undoes the pinning (false),
/// also before the window is first shown and across hiding and showing it.
/// False only when the window has no native window.
bool SetDesktopParent(wxTopLevelWindow* window, bool embed);

/// Whether `window` is pinned by `SetDesktopParent`.
bool IsPinnedToDesktop(const wxTopLevelWindow* window);

/// Pins `window` with `opacity` (0..255; 0 makes its background colour
/// see-through instead) or releases it with that opacity. While composition is
/// on, pinning is refused with a message and the result is false (the
/// transparency stays applied); otherwise true.
bool PinToDesktop(wxTopLevelWindow* window, bool embed, int opacity);
