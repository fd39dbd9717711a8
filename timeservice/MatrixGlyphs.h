// The dot-matrix glyphs: two 5 x 7 fonts of the 96 printable ASCII
// characters, five colour schemes, and the atlas image every glyph is
// rendered into once per style. Needs no display.
#pragma once

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/image.h>

namespace matrix {

constexpr int kFirstChar = 32;
constexpr int kGlyphCount = 96;  // characters 32 to 127
constexpr int kDotColumns = 5;
constexpr int kDotRows = 7;
constexpr int kAtlasColumns = 32;
constexpr int kAtlasRows = 3;
constexpr int kFontCount = 2;
constexpr int kSchemeCount = 5;

/// The colours of one scheme.
struct Scheme {
    wxColour lit;
    wxColour unlit;
    wxColour background;
};

/// Scheme 0 to 4: blue, green, LCD (black on olive), red, amber.
const Scheme& SchemeColours(int scheme);

/// Whether dot (`column` 0-4 from the left, `row` 0-6 from the top) of
/// character `code` (32-127) is lit in font `type` (0 or 1).
bool IsLit(int type, int code, int column, int row);

/// How the glyphs are drawn: font, colours and the size of the dots.
struct Style {
    int type = 0;
    int scheme = 0;
    int dotWidth = 4;
    int dotHeight = 4;
    int dotGapX = 1;  ///< space left of each dot
    int dotGapY = 1;  ///< space above each dot
    int spacingX = 2;  ///< space right of each glyph
    int spacingY = 2;  ///< space below each glyph

    int DotsWidth() const { return kDotColumns * (dotWidth + dotGapX); }
    int DotsHeight() const { return kDotRows * (dotHeight + dotGapY); }
    int CellWidth() const { return DotsWidth() + spacingX; }
    int CellHeight() const { return DotsHeight() + spacingY; }
};

/// The cell of character `code` in the atlas. Characters outside 32-127
/// get a cell outside the atlas (column 32 of row 3).
wxRect GlyphRect(const Style& style, int code);

/// Every glyph of the style's font in its colours: 32 cells across, 3 down,
/// lit and unlit dots on the background, spacing and gaps in background.
wxImage RenderAtlas(const Style& style);

}  // namespace matrix
