/*
 * Draws the dot-matrix display's characters: two fonts of column-byte glyphs and five colour
 * schemes become one atlas image with a cell per printable character. RenderAtlas paints every
 * glyph's dots lit or unlit from IsLit in the colours SchemeColours picks. GlyphRect finds a
 * character's cell again by the same row-by-row placement, so the two must keep one layout. Style
 * supplies the font type, scheme, dot sizes and gaps.
 */
#include "timeservice/MatrixGlyphs.h"

#include <cstdint>

namespace matrix {

namespace {

// One glyph is five column bytes, written left to right as one hex number;
// bit 0 of a column is its top dot, bit 6 its bottom dot.
// Font type 0, characters 32 to 127.
const uint64_t kFont0[kGlyphCount] = {
    /*  32 */ 0x0000000000, 0x00006F0000, 0x0007000700, 0x147F147F14,
    /*  36 */ 0x242A7F2A12, 0x2313086261, 0x3649552250, 0x0000050300,
    /*  40 */ 0x001C224100, 0x0041221C00, 0x14083E0814, 0x08083E0808,
    /*  44 */ 0x0000281800, 0x0808080808, 0x0000606000, 0x2010080402,
    /*  48 */ 0x3E5149453E, 0x00427F4000, 0x6251514946, 0x2141454B31,
    /*  52 */ 0x1814127F10, 0x2745454539, 0x3C4A494930, 0x0171090503,
    /*  56 */ 0x3649494936, 0x064949291E, 0x0036360000, 0x0056360000,
    /*  60 */ 0x0814224100, 0x1414141414, 0x0041221408, 0x0201510906,
    /*  64 */ 0x3E5955793E, 0x7E2121217E, 0x7F49494936, 0x3E41414122,
    /*  68 */ 0x7F4141221C, 0x7F49494949, 0x7F09090901, 0x3E4149497A,
    /*  72 */ 0x7F0808087F, 0x00417F4100, 0x2040413F01, 0x7F08142241,
    /*  76 */ 0x7F40404040, 0x7F020C027F, 0x7F0408107F, 0x3E4141413E,
    /*  80 */ 0x7F09090906, 0x3E4141413E, 0x7F09192946, 0x4649494931,
    /*  84 */ 0x01017F0101, 0x3F4040403F, 0x1F2040201F, 0x3F4038403F,
    /*  88 */ 0x6314081463, 0x0708700807, 0x6151494543, 0x007F414100,
    /*  92 */ 0x0204081020, 0x0041417F00, 0x0402010204, 0x4040404040,
    /*  96 */ 0x0001020400, 0x205454547C, 0x7F48444438, 0x3844444420,
    /* 100 */ 0x384444487F, 0x3854545418, 0x087E090102, 0x0C5252523E,
    /* 104 */ 0x7F08040478, 0x00447D4000, 0x0040443D00, 0x7F10284400,
    /* 108 */ 0x00417F4000, 0x7C04180478, 0x7C08040478, 0x3844444438,
    /* 112 */ 0x7C14141408, 0x081414147C, 0x7C08040408, 0x4854545420,
    /* 116 */ 0x043F444424, 0x3C4040207C, 0x1C2040201C, 0x3C4030403C,
    /* 120 */ 0x4428102844, 0x064848483E, 0x4464544C44, 0x0008364100,
    /* 124 */ 0x00007F0000, 0x0041360800, 0x0408040804, 0x7F7F7F7F7F,
};

// Font type 1, characters 32 to 127.
const uint64_t kFont1[kGlyphCount] = {
    /*  32 */ 0x0000000000, 0x00006F0000, 0x0007000700, 0x147F147F14,
    /*  36 */ 0x2C2A7F2A1A, 0x67157F5473, 0x7649562050, 0x0000000700,
    /*  40 */ 0x00003E4100, 0x00413E0000, 0x2A1C7F1C2A, 0x08083E0808,
    /*  44 */ 0x0000583800, 0x0808080808, 0x0060600000, 0x6010080403,
    /*  48 */ 0x3E5149453E, 0x00427F4000, 0x4261514946, 0x2241494936,
    /*  52 */ 0x1814127F10, 0x4F49494931, 0x3E49494931, 0x0301710907,
    /*  56 */ 0x3649494936, 0x264949493E, 0x0036360000, 0x005B3B0000,
    /*  60 */ 0x0814224100, 0x1414141414, 0x4122140800, 0x0201510906,
    /*  64 */ 0x3E415D554E, 0x7E1111117E, 0x7F49494936, 0x3E41414122,
    /*  68 */ 0x7F4141413E, 0x7F49494141, 0x7F09090101, 0x3E41415132,
    /*  72 */ 0x7F0808087F, 0x00417F4100, 0x304040403F, 0x7F08142241,
    /*  76 */ 0x7F40404040, 0x7F0204027F, 0x7F0204087F, 0x3E4141413E,
    /*  80 */ 0x7F09090906, 0x3E4151215E, 0x7F09192946, 0x4649494931,
    /*  84 */ 0x01017F0101, 0x3F4040403F, 0x0718601807, 0x1F6018601F,
    /*  88 */ 0x6314081463, 0x0304780403, 0x6151494543, 0x00007F4141,
    /*  92 */ 0x0304081060, 0x41417F0000, 0x0402010204, 0x4040404040,
    /*  96 */ 0x0102040000, 0x2054545478, 0x7F44444438, 0x3844444444,
    /* 100 */ 0x384444447F, 0x3854545458, 0x087E090902, 0x244A4A4A3E,
    /* 104 */ 0x7F08080870, 0x00007A0000, 0x20403D0000, 0x7F08182440,
    /* 108 */ 0x00417F4000, 0x7C04780478, 0x7C08040478, 0x3844444438,
    /* 112 */ 0x7C14141408, 0x081414147C, 0x7C08040408, 0x4854545424,
    /* 116 */ 0x043F444420, 0x3C4040207C, 0x0C3040300C, 0x1C6018601C,
    /* 120 */ 0x4428102844, 0x0C5050503C, 0x4464544C44, 0x0008364141,
    /* 124 */ 0x00007F0000, 0x4141360800, 0x0201020402, 0x7F7F7F7F7F,
};

// Five schemes of three colours each; RenderAtlas uses their lit, unlit and background members
// through SchemeColours.
const Scheme kSchemes[kSchemeCount] = {
    {wxColour(63, 181, 255), wxColour(23, 64, 103), wxColour(0, 0, 0)},
    {wxColour(0, 255, 30), wxColour(0, 103, 30), wxColour(0, 0, 0)},
    {wxColour(0, 0, 0), wxColour(148, 156, 66), wxColour(165, 181, 66)},
    {wxColour(255, 60, 0), wxColour(103, 30, 0), wxColour(0, 0, 0)},
    {wxColour(255, 181, 63), wxColour(103, 64, 23), wxColour(0, 0, 0)},
};

// SetRGB with a rectangle paints every pixel of the area at once, so one dot is one call.
void Fill(wxImage& image, const wxRect& area, const wxColour& colour) {
    image.SetRGB(area, colour.Red(), colour.Green(), colour.Blue());
}

}  // namespace

const Scheme& SchemeColours(int scheme) {
    // A scheme number outside the table falls back to scheme 0: -1 and 5 both give the first
    // entry.
    return kSchemes[scheme >= 0 && scheme < kSchemeCount ? scheme : 0];
}

bool IsLit(int type, int code, int column, int row) {
    // Any type other than 1 reads font 0. The code is not range-checked: callers must pass a code
    // from kFirstChar to kFirstChar + kGlyphCount - 1.
    const uint64_t glyph = (type == 1 ? kFont1 : kFont0)[code - kFirstChar];
    // The leftmost column is the glyph's highest byte: with five columns, column 0 shifts by 32
    // bits and column 4 by 0.
    const unsigned columnBits = (glyph >> (8 * (kDotColumns - 1 - column))) & 0xFF;
    return (columnBits >> row) & 1;
}

wxRect GlyphRect(const Style& style, int code) {
    int column = kAtlasColumns;
    int row = kAtlasRows;
    // Codes outside the table get the cell just past the atlas's last column and row, which lies
    // outside the rendered image.
    if (code >= kFirstChar && code < kFirstChar + kGlyphCount) {
        column = (code - kFirstChar) % kAtlasColumns;
        row = (code - kFirstChar) / kAtlasColumns;
    }
    const int w = style.CellWidth();
    const int h = style.CellHeight();
    return wxRect(column * w, row * h, w, h);
}

wxImage RenderAtlas(const Style& style) {
    const Scheme& colours = SchemeColours(style.scheme);
    const int w = style.CellWidth();
    const int h = style.CellHeight();
    // Passing false leaves the pixels uncleared, which is why the whole image is painted with the
    // background next.
    wxImage atlas(kAtlasColumns * w, kAtlasRows * h, false);
    Fill(atlas, wxRect(atlas.GetSize()), colours.background);
    for (int i = 0; i < kGlyphCount; ++i) {
        // Glyph i goes to column i % kAtlasColumns and row i / kAtlasColumns, the placement
        // GlyphRect reverses; drawing starts one gap in from the cell's corner.
        const int left = (i % kAtlasColumns) * w + style.dotGapX;
        const int top = (i / kAtlasColumns) * h + style.dotGapY;
        for (int column = 0; column < kDotColumns; ++column) {
            for (int row = 0; row < kDotRows; ++row) {
                // Dots repeat at a pitch of size plus gap: with 8-pixel dots and 1-pixel gaps,
                // column 4 covers pixels 37 to 44 of its cell (1 + 4 * 9 = 37), so the cell must
                // be at least that wide.
                const wxRect dot(left + column * (style.dotWidth + style.dotGapX),
                                 top + row * (style.dotHeight + style.dotGapY), style.dotWidth,
                                 style.dotHeight);
                // Every dot is painted, lit or unlit, so the background colour shows only in the
                // gaps and margins.
                Fill(atlas, dot,
                     IsLit(style.type, kFirstChar + i, column, row) ? colours.lit : colours.unlit);
            }
        }
    }
    return atlas;
}

}  // namespace matrix
