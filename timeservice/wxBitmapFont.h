// The glyphs of a dot-matrix display, rendered once per style into one
// atlas bitmap so that painting only copies cells.
#pragma once

#include "timeservice/MatrixGlyphs.h"

#include <wx/bitmap.h>

class wxBitmapFont {
public:
    /// Font `fontType` in scheme 0 with 4 x 4 dots, gaps of 1 and glyph spacing of 2.
    explicit wxBitmapFont(int fontType);

    /// Records the type; for font type 0 or 1 renders the atlas in the given
    /// style. Any other type, or sizes that draw nothing (a dot smaller than
    /// one pixel, a negative gap or spacing), leaves glyphs and sizes as they were.
    void BuildFont(int type, int scheme, int dotWidth, int dotHeight, int dotGapX, int dotGapY,
                   int spacingX, int spacingY);

    /// The cell of character `ch` in the atlas; outside the atlas for
    /// characters other than 32 to 127.
    wxRect GetGlyphRect(wxUniChar ch) const;
    /// The cell of `ch` cut from the atlas; an invalid bitmap (which draws
    /// nothing) for a character outside it.
    wxBitmap GetGlyph(wxUniChar ch) const;

    const wxBitmap& GetAtlas() const { return atlas_; }
    const matrix::Style& GetStyle() const { return style_; }
    int GetFontType() const { return type_; }
    int GetCellWidth() const { return style_.CellWidth(); }
    int GetCellHeight() const { return style_.CellHeight(); }
    wxColour GetBackgroundColour() const { return matrix::SchemeColours(style_.scheme).background; }

private:
    int type_ = 0;
    matrix::Style style_;
    wxBitmap atlas_;
};
