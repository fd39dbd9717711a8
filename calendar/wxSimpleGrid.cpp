/*
 * Implements an owner-drawn grid control whose cells live in one row-major vector, each carrying
 * its own text, corner mark, font, colours, insets, border-line bits and highlight state. Setters
 * only change cell data; LayoutCells then measures every text cell through a per-font extent
 * cache, turns the results into column widths and row heights, and stores each cell's position and
 * size. Render paints in a fixed order: background, centred label, all border lines, then each
 * cell's fill, text and mark. DoGetBestSize sums the track sizes of the last layout, so a layout
 * must run before the best size means anything.
 */
#include "calendar/wxSimpleGrid.h"

#include "calendar/ParentAttributes.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>

#include <wx/graphics.h>

#include <algorithm>
#include <array>
#include <numeric>

wxIMPLEMENT_DYNAMIC_CLASS(wxSimpleGrid, wxControl);

wxBEGIN_EVENT_TABLE(wxSimpleGrid, wxControl)
    EVT_PAINT(wxSimpleGrid::OnPaint)
    EVT_ERASE_BACKGROUND(wxSimpleGrid::OnEraseBackground)
wxEND_EVENT_TABLE()

wxSimpleGrid::wxSimpleGrid() {
    // Two-phase creation starts here, so the default colours are set before Create runs.
    Init();
}

wxSimpleGrid::wxSimpleGrid(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, long gridStyle,
                           const wxValidator& validator, const wxString& name) {
    // Init runs first so that Create and anything it triggers already see the default highlight
    // and line colours.
    Init();
    Create(parent, id, label, pos, size, gridStyle, validator, name);
}

void wxSimpleGrid::Init() {
    highlightColour_ = wxColour(192, 192, 192);
    lineColour_ = wxColour(192, 192, 192);
}

bool wxSimpleGrid::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                          const wxPoint& pos, const wxSize& size, long gridStyle,
                          const wxValidator& validator, const wxString& name) {
    // Hover highlighting repaints often: the control paints every pixel
    // itself, so the toolkit must not erase first.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The grid style is ours alone; its bits mean other things as window styles.
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE,
                           validator, name))
        return false;
    // Kept apart from the window style and read by SetGridSize as each new cell's flags and by
    // MeasureTracks for the equal-size bits.
    gridStyle_ = gridStyle;
    // Goes through the override, which returns without repainting when the label is unchanged; an
    // empty label on a fresh control does nothing.
    SetLabel(label);
    SetInitialSize(size);
    return true;
}

void wxSimpleGrid::SetGridSize(int rows, int columns) {
    wxCHECK_RET(rows >= 0 && columns >= 0, "negative grid size");
    rows_ = rows;
    columns_ = columns;
    Cell blank;
    // Each fresh cell takes the grid style as its flags, so any line or text bits passed as the
    // style become every cell's defaults; for example, LINES_ALL | EQUAL_COLUMNS gives every cell
    // all four lines.
    blank.flags = static_cast<int>(gridStyle_);
    // Appends after any existing cells, so At maps rows and columns onto these new cells only when
    // cells_ was empty; the product is formed in size_t.
    cells_.insert(cells_.end(), static_cast<size_t>(rows) * columns, blank);
}

void wxSimpleGrid::ClearCells() {
    cells_.clear();
}

bool wxSimpleGrid::HasCell(int row, int column) const {
    // Checks the cell vector as well as the counts, because the counts can outlive the cells after
    // ClearCells.
    return row >= 0 && row < rows_ && column >= 0 && column < columns_ &&
           static_cast<size_t>(row) * columns_ + column < cells_.size();
}

void wxSimpleGrid::SetCellText(int row, int column, const wxString& text) {
    wxCHECK_RET(HasCell(row, column), "cell outside the grid");
    Cell& cell = At(row, column);
    // The cached extent is dropped only when the text really changes, so setting the same text
    // each month keeps its measurement.
    if (cell.text != text) {
        cell.text = text;
        cell.textExtent = wxDefaultSize;
    }
    // The text bit is set even when the text is unchanged; an empty text still takes part in
    // layout as a text cell.
    cell.flags |= TEXT_CELL;
}

void wxSimpleGrid::SetCellMark(int row, int column, const wxString& mark) {
    wxCHECK_RET(HasCell(row, column), "cell outside the grid");
    Cell& cell = At(row, column);
    if (cell.mark != mark) {
        cell.mark = mark;
        cell.markExtent = wxDefaultSize;
    }
}

wxString wxSimpleGrid::GetCellMark(int row, int column) const {
    wxCHECK_MSG(HasCell(row, column), wxString(), "cell outside the grid");
    return At(row, column).mark;
}

void wxSimpleGrid::SetMarkFont(const wxFont& font, const wxString& room) {
    markFont_ = font;
    markRoom_ = room;
    // Every cached mark extent was measured in the old font, so all of them are discarded; nothing
    // is remeasured or repainted until LayoutCells and a repaint run.
    for (Cell& cell : cells_)
        cell.markExtent = wxDefaultSize;
}

wxString wxSimpleGrid::GetCellText(int row, int column) const {
    wxCHECK_MSG(HasCell(row, column), wxString(), "cell outside the grid");
    return At(row, column).text;
}

void wxSimpleGrid::SetCellFont(int row, int column, const wxFont& font) {
    wxCHECK_RET(HasCell(row, column), "cell outside the grid");
    Cell& cell = At(row, column);
    cell.font = font;
    // A new font invalidates the measurement even if the text is unchanged.
    cell.textExtent = wxDefaultSize;
}

void wxSimpleGrid::SetCellColours(int row, int column, const wxColour& text,
                                  const wxColour& background) {
    wxCHECK_RET(HasCell(row, column), "cell outside the grid");
    Cell& cell = At(row, column);
    cell.textColour = text;
    cell.backgroundColour = background;
}

wxColour wxSimpleGrid::GetCellTextColour(int row, int column) const {
    wxCHECK_MSG(HasCell(row, column), wxColour(), "cell outside the grid");
    return At(row, column).textColour;
}

wxColour wxSimpleGrid::GetCellBackgroundColour(int row, int column) const {
    wxCHECK_MSG(HasCell(row, column), wxColour(), "cell outside the grid");
    return At(row, column).backgroundColour;
}

void wxSimpleGrid::SetCellInsets(int row, int column, int left, int top, int right,
                                 int bottom) {
    wxCHECK_RET(HasCell(row, column), "cell outside the grid");
    Cell& cell = At(row, column);
    cell.insetLeft = left;
    cell.insetTop = top;
    cell.insetRight = right;
    cell.insetBottom = bottom;
}

void wxSimpleGrid::SetCellAlignment(int row, int column, int alignment) {
    wxCHECK_RET(HasCell(row, column), "cell outside the grid");
    At(row, column).alignment = alignment;
}

int wxSimpleGrid::GetCellFlags(int row, int column) const {
    wxCHECK_MSG(HasCell(row, column), 0, "cell outside the grid");
    return At(row, column).flags;
}

void wxSimpleGrid::SetCellFlags(int row, int column, int flags) {
    wxCHECK_RET(HasCell(row, column), "cell outside the grid");
    At(row, column).flags = flags;
}

void wxSimpleGrid::SetCellVisible(int row, int column, bool visible) {
    wxCHECK_RET(HasCell(row, column), "cell outside the grid");
    At(row, column).visible = visible;
}

bool wxSimpleGrid::IsCellVisible(int row, int column) const {
    wxCHECK_MSG(HasCell(row, column), false, "cell outside the grid");
    return At(row, column).visible;
}

bool wxSimpleGrid::IsCellHighlighted(int row, int column) const {
    wxCHECK_MSG(HasCell(row, column), false, "cell outside the grid");
    return At(row, column).highlighted;
}

wxRect wxSimpleGrid::GetCellRect(int row, int column) const {
    wxCHECK_MSG(HasCell(row, column), wxRect(), "cell outside the grid");
    const Cell& cell = At(row, column);
    return wxRect(cell.x, cell.y, cell.width, cell.height);
}

void wxSimpleGrid::SetHighlight(int count, const int* rows, const int* columns) {
    for (int i = 0; i < count; ++i) {
        // A cell outside the grid stops the whole call before anything is changed.
        wxCHECK_RET(HasCell(rows[i], columns[i]), "cell outside the grid");
        // Still inside the highlighted group: repainting now would only flicker.
        if (At(rows[i], columns[i]).highlighted)
            return;
    }
    // Reached only when none of the listed cells is highlighted yet; a count of 0 skips both loops
    // and leaves nothing highlighted.
    for (Cell& cell : cells_)
        cell.highlighted = false;
    for (int i = 0; i < count; ++i)
        At(rows[i], columns[i]).highlighted = true;
    Refresh();
    // Update paints at once instead of waiting for the next idle repaint, so a hover change shows
    // immediately.
    Update();
}

void wxSimpleGrid::SetHighlightColour(const wxColour& colour) {
    highlightColour_ = colour;
    Refresh();
}

void wxSimpleGrid::SetLineColour(const wxColour& colour) {
    lineColour_ = colour;
    Refresh();
}

int wxSimpleGrid::ColumnAt(int x) const {
    // Column starts come from the first row's cells, since every row shares the same x positions;
    // with fewer cells than columns, no column is found.
    const int count = cells_.size() >= static_cast<size_t>(columns_) ? columns_ : 0;
    int found = -1;
    // Returns the last column whose left edge is at or before x. With widths of 30, the starts are
    // 0, 30 and 60, so x = 45 gives column 1; any x past the last start gives the last column.
    for (int c = 0; c < count && cells_[c].x <= x; ++c)
        found = c;
    return found;
}

int wxSimpleGrid::RowAt(int y) const {
    if (columns_ == 0)
        return -1;
    int found = -1;
    for (int r = 0; r < rows_; ++r) {
        // Each row's first cell holds that row's y; the loop stops at the first row starting below
        // y or where the cells run out.
        const size_t index = static_cast<size_t>(r) * columns_;
        if (index >= cells_.size() || cells_[index].y > y)
            break;
        found = r;
    }
    return found;
}

void wxSimpleGrid::MeasureTracks() {
    const size_t count = static_cast<size_t>(rows_) * columns_;
    // With no cells, or fewer cells than the counts promise, both track lists are emptied, so
    // LayoutCells moves nothing and the best size shrinks to the border.
    if (count == 0 || cells_.size() < count) {
        columnWidths_.clear();
        rowHeights_.clear();
        return;
    }
    std::vector<int>& widths = columnWidths_;
    std::vector<int>& heights = rowHeights_;
    widths.assign(columns_, 0);
    heights.assign(rows_, 0);
    // A memory DC measures like the window's own and costs nothing to make,
    // where a client DC of a window not yet shown allocates a whole surface.
    wxMemoryDC dc;
    // The control's own font only when a cell lacks one: asking for it walks
    // up to the top-level window's theme defaults.
    wxFont controlFont;
    FontExtents* known = nullptr;
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            Cell& cell = At(r, c);
            // Cells without the text bit add nothing to their row or column, though they still get
            // the track sizes during layout.
            if (!(cell.flags & TEXT_CELL))
                continue;
            wxSize extent(0, 0);
            if (!cell.text.empty()) {
                if (!cell.font.IsOk() && !controlFont.IsOk())
                    controlFont = GetFont();
                const wxFont& font = cell.font.IsOk() ? cell.font : controlFont;
                extent = MeasureText(dc, font, cell.text, known);
                // Only a cell's own font stays fixed; the control's may change.
                cell.textExtent = cell.font.IsOk() ? extent : wxDefaultSize;
            }
            // Room for the reserved mark text counts only when the cell asks for it and a room
            // text was given.
            const bool room = (cell.flags & MARK_ROOM) && !markRoom_.empty();
            if (!cell.mark.empty() || room) {
                if (!markFont_.IsOk() && !controlFont.IsOk())
                    controlFont = GetFont();
                const wxFont& font = markFont_.IsOk() ? markFont_ : controlFont;
                wxSize mark(0, 0);
                if (!cell.mark.empty())
                    mark = cell.markExtent = MeasureText(dc, font, cell.mark, known);
                if (room) {
                    const wxSize kept = MeasureText(dc, font, markRoom_, known);
                    mark.x = std::max(mark.x, kept.x);
                    mark.y = std::max(mark.y, kept.y);
                }
                // Room for the mark on either side keeps the text centred.
                extent.x += 2 * mark.x;
                extent.y = std::max(extent.y, mark.y);
            }
            widths[c] = std::max(widths[c], extent.x + cell.insetLeft + cell.insetRight);
            heights[r] = std::max(heights[r], extent.y + cell.insetTop + cell.insetBottom);
        }
    }
    // Any equal-size bit lifts every track to the largest one; the vectors are non-empty here
    // because count was checked above.
    if (gridStyle_ & EQUAL_ROWS)
        std::fill(heights.begin(), heights.end(), *std::max_element(heights.begin(), heights.end()));
    if (gridStyle_ & EQUAL_COLUMNS)
        std::fill(widths.begin(), widths.end(), *std::max_element(widths.begin(), widths.end()));
}

wxSize wxSimpleGrid::MeasureText(wxDC& dc, const wxFont& font, const wxString& text, FontExtents*& known) {
    constexpr size_t MAX_TEXTS_PER_FONT = 1024;
    // The caller's pointer skips the cache search while consecutive cells share one font object.
    if (!known || !known->font.IsSameAs(font))
        known = &ExtentsOf(font);
    auto& extents = *known->extents;
    auto found = extents.find(text);
    if (found == extents.end()) {
        // A full per-font table is emptied entirely rather than trimmed, bounding memory at 1024
        // texts per font.
        if (extents.size() >= MAX_TEXTS_PER_FONT)
            extents.clear();
        // The font goes into the DC: wx 3.2's GTK GetMultiLineTextExtent
        // ignores its font argument and measures with the DC's font.
        if (!dc.GetFont().IsSameAs(known->font))
            dc.SetFont(known->font);
        found = extents.emplace(text, dc.GetMultiLineTextExtent(text)).first;
    }
    return found->second;
}

wxSimpleGrid::FontExtents& wxSimpleGrid::ExtentsOf(const wxFont& font) {
    // First pass: the same font object, a cheap identity match.
    for (FontExtents& entry : extentCache_)
        if (entry.font.IsSameAs(font))
            return entry;
    // An equal font from another object (a style applied again, or two
    // settings with the same font) shares the measurements. Comparing fonts
    // is slow on GTK, so the object gets an entry of its own for next time.
    std::shared_ptr<std::unordered_map<wxString, wxSize>> extents;
    // Second pass: an equal font held in another object shares the first match's table through the
    // shared pointer.
    for (const FontExtents& entry : extentCache_)
        if (entry.font == font) {
            extents = entry.extents;
            break;
        }
    if (!extents)
        extents = std::make_shared<std::unordered_map<wxString, wxSize>>();
    constexpr size_t MAX_FONTS = 16;
    // At 16 fonts the oldest entry is dropped; its table lives on while another entry still shares
    // it.
    if (extentCache_.size() >= MAX_FONTS)
        extentCache_.erase(extentCache_.begin());
    extentCache_.push_back({font, extents});
    return extentCache_.back();
}

void wxSimpleGrid::LayoutCells() {
    MeasureTracks();
    int y = 0;
    // Positions accumulate track sizes: with row heights of 20 and 25, row 0 starts at y 0 and row
    // 1 at y 20.
    for (int r = 0; r < static_cast<int>(rowHeights_.size()); ++r) {
        int x = 0;
        for (int c = 0; c < static_cast<int>(columnWidths_.size()); ++c) {
            Cell& cell = At(r, c);
            cell.x = x;
            cell.y = y;
            cell.width = columnWidths_[c];
            cell.height = rowHeights_[r];
            x += columnWidths_[c];
        }
        y += rowHeights_[r];
    }
    // The best size is derived from the new track sizes, so the cached value must be recomputed.
    InvalidateBestSize();
    Refresh();
}

wxSize wxSimpleGrid::DoGetBestSize() const {
    int border = 0;
    switch (GetBorder()) {
        case wxBORDER_STATIC:
        case wxBORDER_SIMPLE: border = 2; break;
        case wxBORDER_SUNKEN: border = 4; break;
        case wxBORDER_RAISED:
        case wxBORDER_DOUBLE: border = 6; break;
        default: break;
    }
    // The tracks of the last layout, already equalised by the style bits, so a
    // plain sum is the "largest times count" of an equal-sized grid.
    const int width = std::accumulate(columnWidths_.begin(), columnWidths_.end(), 0) + border + 1;
    const int height = std::accumulate(rowHeights_.begin(), rowHeights_.end(), 0) + border + 1;
    const wxSize best(width, height);
    CacheBestSize(best);
    return best;
}

void wxSimpleGrid::SetLabel(const wxString& label) {
    // An unchanged label causes no repaint.
    if (label == GetLabel())
        return;
    wxControl::SetLabel(label);
    Refresh();
}

wxVisualAttributes wxSimpleGrid::GetDefaultAttributes() const {
    return ParentAttributes(this, wxControl::GetClassDefaultAttributes());
}

void wxSimpleGrid::Render(wxDC& dc) const {
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(GetBackgroundColour()));
    dc.DrawRectangle(0, 0, size.x, size.y);

    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString label = GetLabel();
    if (!label.empty()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        // The label is drawn before any cell, so cell fills paint over it.
        dc.DrawLabel(label, wxRect(size), wxALIGN_CENTRE);
    }

    // Only cells both within the counts and present in the vector are drawn, which keeps indexing
    // inside cells_.
    const size_t count = std::min(static_cast<size_t>(rows_) * columns_, cells_.size());
    // All border lines first, as one path where the DC has a graphics context:
    // stroking hundreds of single lines costs more than the rest of the grid.
    // Lines never overlap fills of other cells, so the order stays correct.
    dc.SetPen(wxPen(lineColour_, 1, wxPENSTYLE_SOLID));
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    wxGraphicsPath path;
    if (gc)
        path = gc->CreatePath();
    for (size_t i = 0; i < count; ++i) {
        const Cell& cell = cells_[i];
        const int right = cell.x + cell.width;
        const int bottom = cell.y + cell.height;
        // Each line runs along the cell's edge at x + width or y + height, which is the
        // neighbouring cell's first pixel.
        const std::pair<int, std::array<int, 4>> lines[] = {
            {LINE_TOP, {cell.x, cell.y, right, cell.y}},
            {LINE_RIGHT, {right, cell.y, right, bottom}},
            {LINE_BOTTOM, {right, bottom, cell.x, bottom}},
            {LINE_LEFT, {cell.x, bottom, cell.x, cell.y}},
        };
        for (const auto& [bit, line] : lines) {
            if (!(cell.flags & bit))
                continue;
            if (gc) {
                path.MoveToPoint(line[0], line[1]);
                path.AddLineToPoint(line[2], line[3]);
            } else {
                dc.DrawLine(line[0], line[1], line[2], line[3]);
            }
        }
    }
    if (gc)
        gc->StrokePath(path);

    // Fills and texts follow the lines; invisible cells return early in DrawCell, so they still
    // show their lines.
    for (size_t i = 0; i < count; ++i)
        DrawCell(dc, cells_[i]);
    // The DC is left with no pen, brush or font from this control selected.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
    dc.SetFont(wxNullFont);
}

void wxSimpleGrid::DrawCell(wxDC& dc, const Cell& cell) const {
    // Hidden cells skip their fill, text and mark; their lines were drawn in Render.
    if (!cell.visible)
        return;

    // Highlight replaces the cell's own background; an unset fill colour paints nothing, leaving
    // the control background.
    const wxColour& fill = cell.highlighted ? highlightColour_ : cell.backgroundColour;
    if (fill.IsOk()) {
        // The pen matches the fill so the rectangle has no differing outline.
        dc.SetPen(wxPen(fill));
        dc.SetBrush(wxBrush(fill));
        dc.DrawRectangle(cell.x, cell.y, cell.width, cell.height);
    }

    if ((cell.flags & TEXT_CELL) && !cell.text.empty()) {
        dc.SetFont(cell.font.IsOk() ? cell.font : GetFont());
        dc.SetTextForeground(cell.textColour.IsOk() ? cell.textColour : GetForegroundColour());
        const wxRect inner(cell.x + cell.insetLeft, cell.y + cell.insetTop,
                           cell.width - cell.insetLeft - cell.insetRight,
                           cell.height - cell.insetTop - cell.insetBottom);
        // The stored extent is used only for a single line measured in the cell's own font; other
        // texts go through DrawLabel.
        if (cell.textExtent != wxDefaultSize && !cell.text.Contains('\n')) {
            // Placed from the layout's measurement; DrawLabel would measure again.
            int x = inner.x, y = inner.y;
            // Right alignment puts the text's right edge on the inner rectangle's last pixel;
            // centring with an inner width of 34 and a text width of 20 starts the text 7 pixels
            // in.
            if (cell.alignment & wxALIGN_RIGHT)
                x = inner.GetRight() + 1 - cell.textExtent.x;
            else if (cell.alignment & wxALIGN_CENTRE_HORIZONTAL)
                x = inner.x + (inner.width - cell.textExtent.x) / 2;
            if (cell.alignment & wxALIGN_BOTTOM)
                y = inner.GetBottom() + 1 - cell.textExtent.y;
            else if (cell.alignment & wxALIGN_CENTRE_VERTICAL)
                y = inner.y + (inner.height - cell.textExtent.y) / 2;
            // Straight to the graphics context where there is one: the DC's
            // DrawText measures the text once more for its bounding box.
            if (wxGraphicsContext* gc = dc.GetGraphicsContext())
                gc->DrawText(cell.text, x, y);
            else
                dc.DrawText(cell.text, x, y);
        } else {
            dc.DrawLabel(cell.text, inner, cell.alignment);
        }
    }
    // The mark is drawn regardless of the text bit, in the cell's text colour when set.
    if (!cell.mark.empty()) {
        dc.SetFont(markFont_.IsOk() ? markFont_ : GetFont());
        dc.SetTextForeground(cell.textColour.IsOk() ? cell.textColour : GetForegroundColour());
        wxSize extent = cell.markExtent;
        // Without a layout measurement, the mark is measured here in the mark font just set.
        if (extent == wxDefaultSize)
            extent = dc.GetTextExtent(cell.mark);
        // Top-right corner inside the right and top insets, which MeasureTracks left room for.
        const int x = cell.x + cell.width - cell.insetRight - extent.x, y = cell.y + cell.insetTop;
        if (wxGraphicsContext* gc = dc.GetGraphicsContext())
            gc->DrawText(cell.mark, x, y);
        else
            dc.DrawText(cell.mark, x, y);
    }
    // The DC is left without the cell's fill pen and brush selected.
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

void wxSimpleGrid::OnPaint(wxPaintEvent&) {
    // On GTK the window system already double-buffers; elsewhere this buffers.
    wxAutoBufferedPaintDC dc(this);
    Render(dc);
}

void wxSimpleGrid::OnEraseBackground(wxEraseEvent&) {
    // Painting covers every pixel; erasing first would only flicker.
}
