// Keeping a saved window place on the screens that exist now: a monitor that
// was removed must not take a window out of reach.
#pragma once

#include <wx/gdicmn.h>

#include <vector>

/// `saved` as it is while a grabbable piece of it lies in one of `workAreas`;
/// otherwise the same size moved into the nearest work area (as far inside as
/// it fits). Without work areas, `saved` as it is.
wxRect PlaceInsideWorkAreas(const wxRect& saved, const std::vector<wxRect>& workAreas);

/// The work areas (screens less panels and docks) of every display connected now.
std::vector<wxRect> CurrentWorkAreas();

/// `PlaceInsideWorkAreas` over the displays connected now.
wxRect PlaceOnVisibleScreen(const wxRect& saved);
