#include "tray/BalloonPlacement.h"

wxPoint BalloonPosition(const wxRect& workArea, const wxSize& size, const wxRect& icon) {
    const wxPoint corner(workArea.GetRight() + 1 - kBalloonGap - size.x,
                         workArea.GetBottom() + 1 - kBalloonGap - size.y);
    if (icon.IsEmpty() || !wxRect(corner, size).Intersects(icon))
        return corner;

    // Above the icon, as over a panel along the bottom, or else left of it,
    // as beside a dock on the right; so it keeps to the corner's edge.
    const wxPoint candidates[] = {
        {corner.x, icon.GetTop() - kBalloonGap - size.y},
        {icon.GetLeft() - kBalloonGap - size.x, corner.y},
    };
    for (const wxPoint& place : candidates)
        if (workArea.Contains(wxRect(place, size)))
            return place;
    // No room beside the icon: the corner, as without one.
    return corner;
}
