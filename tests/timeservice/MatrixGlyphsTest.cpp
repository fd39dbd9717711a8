// The glyph atlas as pixels, without a display: dots where the glyph tables
// say, the scheme's colours, gaps and spacing in background, the cells.
#include "timeservice/MatrixGlyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using matrix::Style;

// Compares by red, green and blue only, so any alpha in the atlas plays no part in the checks
// below.
wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// The seven rows of a glyph as read from the atlas, '#' lit, '.' unlit,
// taken at the top-left pixel of every dot; "?" for any other colour.
std::vector<std::string> ReadGlyph(const wxImage& atlas, const Style& style, int code) {
    // Each dot is preceded by its gap, so the sample for column c sits at cell.x + dotGapX + c ×
    // (dotWidth + dotGapX). With the default style's dots 4 wide and gaps 1, column 2 is read at
    // cell.x + 1 + 2 × 5 = cell.x + 11.
    const matrix::Scheme& colours = matrix::SchemeColours(style.scheme);
    const wxRect cell = matrix::GlyphRect(style, code);
    std::vector<std::string> rows;
    for (int row = 0; row < matrix::kDotRows; ++row) {
        std::string line;
        for (int column = 0; column < matrix::kDotColumns; ++column) {
            const wxColour c =
                At(atlas, cell.x + style.dotGapX + column * (style.dotWidth + style.dotGapX),
                   cell.y + style.dotGapY + row * (style.dotHeight + style.dotGapY));
            // A sample that is neither lit nor unlit, such as background where a dot should be,
            // shows as '?', so a misplaced dot fails the row comparison.
            line += c == colours.lit ? '#' : c == colours.unlit ? '.' : '?';
        }
        rows.push_back(line);
    }
    return rows;
}

const Style kDialogStyle{1, 2, 8, 8, 1, 1, 2, 2};
const Style kDefaultStyle{0, 0, 4, 4, 1, 1, 2, 2};

TEST(GlyphAtlas, GlyphsAreDrawnAsTheTablesSay) {
    const struct {
        const char* name;
        Style style;
        int code;
        std::vector<std::string> rows;
    } cases[] = {
        {"0 in font 0", kDefaultStyle, '0',
         {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {"0 in font 1, LCD colours", kDialogStyle, '0',
         {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {"colon in font 1", kDialogStyle, ':',
         {".....", ".##..", ".##..", ".....", ".##..", ".##..", "....."}},
        {"5 differs between the fonts (font 0)", kDefaultStyle, '5',
         {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {"5 differs between the fonts (font 1)", {1, 3, 3, 3, 1, 1, 2, 2}, '5',
         {"#####", "#....", "#....", "####.", "....#", "....#", "####."}},
        {"A in font 1, green", {1, 1, 2, 3, 1, 2, 0, 4}, 'A',
         {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#"}},
        {"blank", kDefaultStyle, ' ',
         {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
    };
    // Every case renders its own atlas, because the style sets the dot sizes, the font and the
    // scheme that the atlas is drawn with.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const wxImage atlas = matrix::RenderAtlas(c.style);
        EXPECT_EQ(ReadGlyph(atlas, c.style, c.code), c.rows);
    }
}

TEST(GlyphAtlas, Character127IsFullyLitInBothFonts) {
    // Only the font changes between passes. Code 127 sits in the last cell of the atlas, column 31
    // of row 2.
    for (int type = 0; type < matrix::kFontCount; ++type) {
        SCOPED_TRACE(type);
        Style style = kDialogStyle;
        style.type = type;
        const wxImage atlas = matrix::RenderAtlas(style);
        EXPECT_EQ(ReadGlyph(atlas, style, 127),
                  std::vector<std::string>(7, "#####"));
    }
}

TEST(GlyphAtlas, EveryPixelIsDotGapOrSpacingInTheSchemesColours) {
    for (int scheme = 0; scheme < matrix::kSchemeCount; ++scheme) {
        SCOPED_TRACE(scheme);
        Style style = kDefaultStyle;
        style.scheme = scheme;
        style.dotWidth = 3;
        style.dotHeight = 2;
        style.dotGapX = 2;
        style.dotGapY = 1;
        style.spacingX = 3;
        style.spacingY = 1;
        const wxImage atlas = matrix::RenderAtlas(style);
        // Cell 5 x (3 + 2) + 3 = 28 wide, 7 x (2 + 1) + 1 = 22 high.
        ASSERT_EQ(atlas.GetSize(), wxSize(32 * 28, 3 * 22));
        const matrix::Scheme& colours = matrix::SchemeColours(scheme);
        // The first cell of row 1 holds '@': look at every pixel of it.
        const wxRect cell = matrix::GlyphRect(style, '@');
        ASSERT_EQ(cell, wxRect(0, 22, 28, 22));
        for (int y = 0; y < cell.height; ++y) {
            for (int x = 0; x < cell.width; ++x) {
                // x = 7 gives dx = 2, the first pixel of the second dot; x = 6 gives dx = 1, still
                // gap.
                const int dx = x % 5;  // dot pitch 5: gap 2, then 3 of dot
                const int dy = y % 3;  // dot pitch 3: gap 1, then 2 of dot
                // Five dots of pitch 5 end at x = 25, and seven of pitch 3 end at y = 21. Past
                // these lie the 3 columns and 1 row of spacing, which must be background.
                const bool inDot = x < 25 && y < 21 && dx >= 2 && dy >= 1;
                const wxColour c = At(atlas, cell.x + x, cell.y + y);
                // Whether a dot is lit depends on the glyph. Here only the colour set is checked:
                // inside a dot the pixel must be lit or unlit, never background.
                if (inDot)
                    EXPECT_TRUE(c == colours.lit || c == colours.unlit) << x << "," << y;
                else
                    EXPECT_EQ(c, colours.background) << x << "," << y;
            }
        }
    }
}

TEST(GlyphAtlas, TheSchemesHaveTheirColours) {
    // Each row holds lit, unlit and background as three RGB triples, for schemes 0 to 4 in turn.
    const unsigned char expected[5][9] = {
        {63, 181, 255, 23, 64, 103, 0, 0, 0},       {0, 255, 30, 0, 103, 30, 0, 0, 0},
        {0, 0, 0, 148, 156, 66, 165, 181, 66},      {255, 60, 0, 103, 30, 0, 0, 0, 0},
        {255, 181, 63, 103, 64, 23, 0, 0, 0},
    };
    for (int scheme = 0; scheme < 5; ++scheme) {
        const matrix::Scheme& s = matrix::SchemeColours(scheme);
        const auto* e = expected[scheme];
        EXPECT_EQ(s.lit, wxColour(e[0], e[1], e[2])) << scheme;
        EXPECT_EQ(s.unlit, wxColour(e[3], e[4], e[5])) << scheme;
        EXPECT_EQ(s.background, wxColour(e[6], e[7], e[8])) << scheme;
    }
}

TEST(GlyphAtlas, CellsOfCharactersOutsideTheAtlasLieOutsideIt) {
    const Style style = kDialogStyle;  // cell 47 x 65
    // The cell index is the code minus 32, laid out 32 to a row. '?' is index 31, the end of row
    // 0, and 127 is index 95, the end of row 2.
    EXPECT_EQ(matrix::GlyphRect(style, ' '), wxRect(0, 0, 47, 65));
    EXPECT_EQ(matrix::GlyphRect(style, '?'), wxRect(31 * 47, 0, 47, 65));
    EXPECT_EQ(matrix::GlyphRect(style, '@'), wxRect(0, 65, 47, 65));
    EXPECT_EQ(matrix::GlyphRect(style, 127), wxRect(31 * 47, 130, 47, 65));
    const wxRect atlas(0, 0, 32 * 47, 3 * 65);
    // Codes below 32, from 128 up, and far beyond one byte all get the same cell, column 32 of row
    // 3. That cell starts just past both the right and the bottom edge of the atlas.
    for (int code : {0, 31, 128, 0xE9, 0x4E2D}) {
        EXPECT_EQ(matrix::GlyphRect(style, code), wxRect(32 * 47, 3 * 65, 47, 65)) << code;
        EXPECT_FALSE(atlas.Intersects(matrix::GlyphRect(style, code))) << code;
    }
}

}  // namespace
