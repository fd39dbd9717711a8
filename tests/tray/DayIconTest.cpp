// The tray's day icon, drawn for each size it is shown at: a page whose
// edges fall on whole pixels (a picture scaled from another size has
// half-covered pixels along them), with the day's number large on it.
#include "tray/DayIcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The smallest rectangle holding the pixels for which `hit` holds.
template <typename Hit>
wxRect Bounds(const wxImage& image, Hit hit) {
    int left = image.GetWidth(), top = image.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.GetHeight(); ++y) {
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (!hit(x, y))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

std::string Pixels(const wxImage& image) {
    return std::string(reinterpret_cast<const char*>(image.GetData()),
                       std::size_t(image.GetWidth()) * std::size_t(image.GetHeight()) * 3);
}

}  // namespace

TEST(DayIcon, EachSizeIsDrawnSharpForItselfAndShowsTheDay) {
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        SCOPED_TRACE(size);
        const wxImage icon = DrawDayIcon(28, size);
        ASSERT_EQ(icon.GetSize(), wxSize(size, size));
        ASSERT_TRUE(icon.HasAlpha());

        // Every pixel either paper or nothing: no edge blurred across pixels.
        const wxRect page = Bounds(icon, [&](int x, int y) { return icon.GetAlpha(x, y) > 0; });
        EXPECT_EQ(Bounds(icon, [&](int x, int y) {
                      const int a = icon.GetAlpha(x, y);
                      return a != 0 && a != 255;
                  }),
                  wxRect())
            << "half-covered pixels";
        // ... and the page whole: no hole in it.
        int opaque = 0;
        for (int y = page.y; y <= page.GetBottom(); ++y)
            for (int x = page.x; x <= page.GetRight(); ++x)
                opaque += icon.GetAlpha(x, y) == 255;
        EXPECT_EQ(opaque, page.width * page.height) << "see-through pixels on the page";
        EXPECT_GT(page.x, 0);
        EXPECT_EQ(page.GetRight(), size - 1 - page.x) << "the page in the middle";
        EXPECT_EQ(page.width, page.height);

        // The number: dark ink inside the frame, below the red band, at
        // least a third of the page's height (two digits are as wide as the
        // page allows).
        const wxRect inside = wxRect(page).Deflate(size / 12 + 1);
        const wxRect number = Bounds(icon, [&](int x, int y) {
            return inside.Contains(x, y) && icon.GetRed(x, y) < 128 && icon.GetGreen(x, y) < 128;
        });
        EXPECT_GE(number.height * 3, page.height) << "the number is too small to read";
        EXPECT_GT(number.y, page.y + page.height / 5) << "the number under the band";
    }

    // Each day its own number.
    for (const int size : {16, 48}) {
        EXPECT_NE(Pixels(DrawDayIcon(28, size)), Pixels(DrawDayIcon(29, size))) << size;
        EXPECT_NE(Pixels(DrawDayIcon(1, size)), Pixels(DrawDayIcon(7, size))) << size;
        EXPECT_EQ(Pixels(DrawDayIcon(9, size)), Pixels(DrawDayIcon(9, size))) << size;
    }
}
