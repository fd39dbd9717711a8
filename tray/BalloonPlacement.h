// Where the information balloon appears: at the work area's bottom-right
// corner, and never over the tray icon. Needs no display.
#pragma once

#include <wx/gdicmn.h>

/// Gap between the balloon and the work area's corner, and between the
/// balloon and the icon it moves clear of.
constexpr int kBalloonGap = 3;

/// The top-left corner for a balloon of `size`: kBalloonGap pixels in from the
/// bottom-right corner of `workArea`. When that would cover `icon` (a panel
/// that reserves no screen space leaves its icons inside the work area), just
/// above the icon, or else just left of it, where that stays in the work
/// area. An empty `icon` is never in the way.
wxPoint BalloonPosition(const wxRect& workArea, const wxSize& size, const wxRect& icon);
