// The tray icon: a calendar page showing the day of the month, drawn for
// each size it is shown at, so that no panel has to scale a smaller one up
// or a larger one down.
#pragma once

#include <wx/image.h>

#include <array>

/// The sizes a StatusNotifierItem offers its panel, which takes the one
/// nearest its own: 16 and 22 for small panels, 24, 32 and 48 for larger
/// ones and high-resolution screens.
constexpr std::array<int, 5> kDayIconSizes = {16, 22, 24, 32, 48};

/// The icon for day `day` (1-31) of the month at `size` x `size` pixels,
/// with alpha: the page's edges fall on whole pixels at every size.
wxImage DrawDayIcon(int day, int size);
