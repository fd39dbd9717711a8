// Where the balloon goes on a 1280 x 1024 work area: the corner, or a place
// beside it that leaves the tray icon uncovered.
#include "tray/BalloonPlacement.h"

#include <gtest/gtest.h>

// Each row gives a work area, a tray icon and the expected top-left corner for a 200 x 100
// balloon. An empty icon rectangle means the icon's place is unknown. Shifted places keep a
// 3-pixel gap from the icon; for example, an icon at y 992 gives 992 - 3 - 100 = 889.
TEST(BalloonPlacement, TheCornerUnlessTheIconIsUnderItThenAboveOrLeftOfTheIcon) {
    const wxRect screen(0, 0, 1280, 1024);
    const wxSize balloon(200, 100);
    // The corner sits 3 pixels in from the screen's bottom-right: 1279 + 1 - 3 - 200 = 1077 and
    // 1023 + 1 - 3 - 100 = 921.
    const wxPoint corner(1077, 921);
    const struct {
        const char* name;
        wxRect area;
        wxRect icon;
        wxPoint place;
    } cases[] = {
        {"icon unknown", screen, wxRect(), corner},
        {"icon at the top", screen, wxRect(1240, 0, 32, 32), corner},
        {"icon outside a reserved strip", wxRect(0, 0, 1280, 992), wxRect(1240, 992, 32, 32),
         wxPoint(1077, 889)},
        {"icon just beside the corner", screen, wxRect(1277, 990, 3, 34), corner},
        {"bottom panel without a strut: above", screen, wxRect(1240, 992, 32, 32),
         wxPoint(1077, 889)},
        {"small panel on the right without a strut: above it still", screen,
         wxRect(1254, 1000, 26, 24), wxPoint(1077, 897)},
        {"no room above: left of it", wxRect(0, 0, 1280, 150), wxRect(1200, 40, 24, 24),
         wxPoint(997, 47)},
        {"icon across the balloon's top: above it", screen, wxRect(1100, 900, 24, 30),
         wxPoint(1077, 797)},
        {"icon under its left part: above", screen, wxRect(1070, 1000, 24, 24),
         wxPoint(1077, 897)},
        {"no room around the icon: the corner", wxRect(0, 0, 230, 120), wxRect(100, 40, 24, 24),
         wxPoint(27, 17)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxPoint place = BalloonPosition(c.area, balloon, c.icon);
        EXPECT_EQ(place, c.place) << place.x << "," << place.y;
        // The corner is the fallback when nothing else fits, and it may cover the icon (the 230 x
        // 120 row gives 229 + 1 - 3 - 200 = 27). So only a shifted place must clear the icon and
        // stay inside the area.
        if (place != wxPoint(c.area.GetRight() + 1 - 3 - balloon.x, c.area.GetBottom() + 1 - 3 - balloon.y)) {
            EXPECT_FALSE(wxRect(place, balloon).Intersects(c.icon));
            EXPECT_TRUE(c.area.Contains(wxRect(place, balloon)));
        }
    }
}
