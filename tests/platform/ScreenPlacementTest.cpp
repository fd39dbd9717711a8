// Bringing a saved window place back onto the screens that exist now.
#include "platform/ScreenPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One row of the table: the saved rectangle, the work areas it is checked against, and the
// rectangle expected back.
struct Case {
    const char* what;
    wxRect saved;
    std::vector<wxRect> areas;
    wxRect expected;
};

// gtest prints parameters with this operator, so a failing row is named by its label instead of by
// its bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.what; }

// This work area is 1050 high, so placing a 240 high window at the bottom gives y 1050 - 240 =
// 810, as the rows below expect.
const wxRect kLeft(0, 0, 1920, 1050);       // primary, a 30 px panel below
const wxRect kRight(1920, 0, 1280, 1024);   // a second monitor to its right

// The expected values follow from edge arithmetic. For example, 2500 on a removed right monitor
// gives 1920 - 320 = 1600, and 3500 past kRight gives 3200 - 320 = 2880. On the shorter right
// monitor, y becomes 1024 - 240 = 784.
const Case kCases[] = {
    {"inside the only screen stays", {100, 120, 320, 240}, {kLeft}, {100, 120, 320, 240}},
    {"partly past the right edge but reachable stays", {1800, 500, 320, 240}, {kLeft}, {1800, 500, 320, 240}},
    {"partly above the top but reachable stays", {300, -200, 320, 240}, {kLeft}, {300, -200, 320, 240}},
    {"on a removed right monitor comes to the right edge", {2500, 300, 320, 240}, {kLeft}, {1600, 300, 320, 240}},
    {"on a removed left monitor comes to the left edge", {-1500, 900, 320, 240}, {kLeft}, {0, 810, 320, 240}},
    {"far above and left comes to the top-left corner", {-5000, -5000, 200, 200}, {kLeft}, {0, 0, 200, 200}},
    {"below the panel, in no work area, comes above it", {500, 1050, 320, 240}, {kLeft}, {500, 810, 320, 240}},
    {"a sliver of 10 px is not reachable", {1910, 400, 320, 240}, {kLeft}, {1600, 400, 320, 240}},
    {"small windows must show whole", {-10, 400, 20, 20}, {kLeft}, {0, 400, 20, 20}},
    {"on the second monitor stays", {2500, 300, 320, 240}, {kLeft, kRight}, {2500, 300, 320, 240}},
    {"across both monitors stays", {1800, 300, 320, 240}, {kLeft, kRight}, {1800, 300, 320, 240}},
    {"past a removed third monitor goes to the nearest", {3500, 100, 320, 240}, {kLeft, kRight}, {2880, 100, 320, 240}},
    {"below the shorter right monitor goes to the nearest", {2000, 1040, 320, 240}, {kLeft, kRight}, {2000, 784, 320, 240}},
    {"larger than the screen keeps its size at the origin", {3000, 2000, 2500, 1200}, {kLeft}, {0, 0, 2500, 1200}},
    {"no work areas known: unchanged", {5000, 5000, 320, 240}, {}, {5000, 5000, 320, 240}},
    {"empty work areas are ignored", {5000, 100, 320, 240}, {wxRect(), kLeft}, {1600, 100, 320, 240}},
};

class PlaceInsideWorkAreasTest : public ::testing::TestWithParam<Case> {};

}  // namespace

TEST_P(PlaceInsideWorkAreasTest, keeps_reachable_places_and_brings_lost_ones_back) {
    const Case& c = GetParam();
    // The work areas are passed in explicitly here, so the result does not depend on the displays
    // of the running session.
    EXPECT_EQ(PlaceInsideWorkAreas(c.saved, c.areas), c.expected);
}

// Each row of kCases becomes its own test instance.
INSTANTIATE_TEST_SUITE_P(Table, PlaceInsideWorkAreasTest, ::testing::ValuesIn(kCases));
