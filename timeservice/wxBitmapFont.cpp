/*
 * Keeps one atlas bitmap rendered by matrix::RenderAtlas from a matrix::Style. BuildFont replaces
 * both, and glyph lookups only compute cells in that atlas.
 */
#include "timeservice/wxBitmapFont.h"

wxBitmapFont::wxBitmapFont(int fontType) {
    BuildFont(fontType, 0, 4, 4, 1, 1, 2, 2);
}

void wxBitmapFont::BuildFont(int type, int scheme, int dotWidth, int dotHeight, int dotGapX,
                             int dotGapY, int spacingX, int spacingY) {
    // Set before the checks, so GetFontType reports a refused type while the style and atlas stay
    // as they were.
    type_ = type;
    if (type < 0 || type >= matrix::kFontCount || scheme < 0 || scheme >= matrix::kSchemeCount ||
        dotWidth < 1 || dotHeight < 1 || dotGapX < 0 || dotGapY < 0 || spacingX < 0 ||
        spacingY < 0)
        return;
    style_ = {type, scheme, dotWidth, dotHeight, dotGapX, dotGapY, spacingX, spacingY};
    atlas_ = wxBitmap(matrix::RenderAtlas(style_));
}

wxRect wxBitmapFont::GetGlyphRect(wxUniChar ch) const {
    return matrix::GlyphRect(style_, static_cast<int>(ch.GetValue()));
}

wxBitmap wxBitmapFont::GetGlyph(wxUniChar ch) const {
    const wxRect cell = GetGlyphRect(ch);
    // Tested first, so GetSubBitmap is only asked for a cell inside a valid atlas.
    if (!atlas_.IsOk() || !wxRect(atlas_.GetSize()).Contains(cell))
        return wxBitmap();
    return atlas_.GetSubBitmap(cell);
}
