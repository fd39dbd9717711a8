#include "platform/ScreenPlacement.h"

#include <wx/display.h>

#include <algorithm>
#include <limits>

namespace {

// How much of a window must show, in each direction, for the user to reach
// and drag it; smaller windows must show whole.
constexpr int kGrabbable = 32;

bool IsReachable(const wxRect& window, const wxRect& area) {
    const wxRect visible = window.Intersect(area);
    return visible.width >= std::min(window.width, kGrabbable) &&
           visible.height >= std::min(window.height, kGrabbable) &&
           !visible.IsEmpty();
}

// Gap between two ranges on one axis (0 when they overlap).
long long Gap(int from, int length, int areaFrom, int areaLength) {
    if (from + length <= areaFrom)
        return static_cast<long long>(areaFrom) - (from + length);
    if (areaFrom + areaLength <= from)
        return static_cast<long long>(from) - (areaFrom + areaLength);
    return 0;
}

// Start of a range of `length` that lies as far inside [areaFrom, areaFrom +
// areaLength) as it can, as near to `from` as possible; an overlong range
// keeps its start at the area's start.
int Clamp(int from, int length, int areaFrom, int areaLength) {
    const int last = areaFrom + areaLength - length;
    if (last < areaFrom)
        return areaFrom;
    return std::clamp(from, areaFrom, last);
}

}  // namespace

wxRect PlaceInsideWorkAreas(const wxRect& saved, const std::vector<wxRect>& workAreas) {
    const wxRect window(saved.GetPosition(),
                        wxSize(std::max(saved.width, 1), std::max(saved.height, 1)));
    const wxRect* nearest = nullptr;
    long long best = std::numeric_limits<long long>::max();
    for (const wxRect& area : workAreas) {
        if (area.IsEmpty())
            continue;
        if (IsReachable(window, area))
            return saved;
        const long long dx = Gap(window.x, window.width, area.x, area.width);
        const long long dy = Gap(window.y, window.height, area.y, area.height);
        const long long distance = dx * dx + dy * dy;
        if (distance < best) {
            best = distance;
            nearest = &area;
        }
    }
    if (!nearest)
        return saved;
    return wxRect(Clamp(window.x, window.width, nearest->x, nearest->width),
                  Clamp(window.y, window.height, nearest->y, nearest->height),
                  saved.width, saved.height);
}

std::vector<wxRect> CurrentWorkAreas() {
    std::vector<wxRect> areas;
    const unsigned count = wxDisplay::GetCount();
    for (unsigned i = 0; i < count; ++i)
        areas.push_back(wxDisplay(i).GetClientArea());
    return areas;
}

wxRect PlaceOnVisibleScreen(const wxRect& saved) {
    return PlaceInsideWorkAreas(saved, CurrentWorkAreas());
}
