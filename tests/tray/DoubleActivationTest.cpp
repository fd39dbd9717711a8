// Telling a double click from single activations by their times.
#include "tray/DoubleActivation.h"

#include <gtest/gtest.h>

#include <vector>

TEST(DoubleActivation, PairsWithinTheDoubleClickTimeAreDoubleClicks) {
    using std::chrono::milliseconds;
    const struct {
        const char* what;
        std::vector<int> times;  // ms after the first activation
        std::vector<bool> doubles;
    } cases[] = {
        {"one alone", {0}, {false}},
        {"two quick", {0, 150}, {false, true}},
        {"two at the limit", {0, 400}, {false, true}},
        {"two slow", {0, 401}, {false, false}},
        {"a slow one then a quick one pairs the last two", {0, 900, 1000}, {false, false, true}},
        {"a third starts a new pair", {0, 100, 200, 300}, {false, true, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh detector for each case carries no state over from another case. A gap of exactly
        // 400 ms still counts as a double, but 401 ms does not.
        DoubleActivation activations(milliseconds(400));
        // Only gaps between times matter, so the clock's epoch is a good enough start.
        const DoubleActivation::Clock::time_point start{};
        std::vector<bool> doubles;
        // Once a pair has been reported, its second activation does not pair with the next one,
        // which is why the four-activation case alternates.
        for (int t : c.times)
            doubles.push_back(activations.IsDouble(start + milliseconds(t)));
        EXPECT_EQ(doubles, c.doubles);
    }
}
