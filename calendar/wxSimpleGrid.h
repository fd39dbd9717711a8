// A small owner-drawn table: fixed rows and columns of cells, each with its
// own text, font, colours, insets, border lines, visibility and hover
// highlight, and one large centred text (the control's label) behind them.
#pragma once

#include <wx/colour.h>
#include <wx/control.h>
#include <wx/font.h>

#include <memory>
#include <unordered_map>
#include <vector>

class wxDC;

class wxSimpleGrid : public wxControl {
public:
    /// Grid style bits given at creation.
    enum {
        EQUAL_COLUMNS = 0x100,  ///< every column as wide as the widest one
        EQUAL_ROWS = 0x200      ///< every row as high as the tallest one
    };
    /// Bits of a cell's flags word.
    enum {
        LINE_TOP = 0x1,
        LINE_LEFT = 0x2,
        LINE_RIGHT = 0x4,
        LINE_BOTTOM = 0x8,
        LINES_ALL = 0xF,
        TEXT_CELL = 0x10,  ///< the cell shows its text
        MARK_ROOM = 0x20   ///< the cell keeps room for a corner mark, marked or not
    };

    /// Default constructor for two-phase creation (and creation by class name).
    wxSimpleGrid();
    /// Creates the control; `gridStyle` is the grid style above, never a window style.
    wxSimpleGrid(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                 long gridStyle = 0, const wxValidator& validator = wxDefaultValidator,
                 const wxString& name = "wxSimpleGrid");
    /// Second phase: creates the borderless control window and stores the grid style.
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxEmptyString,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long gridStyle = 0, const wxValidator& validator = wxDefaultValidator,
                const wxString& name = "wxSimpleGrid");

    /// Stores the dimensions and appends rows x columns fresh cells (call ClearCells first).
    void SetGridSize(int rows, int columns);
    /// Destroys every cell; the row and column counts stay.
    void ClearCells();
    int GetRowCount() const { return rows_; }
    int GetColumnCount() const { return columns_; }
    long GetGridStyle() const { return gridStyle_; }

    /// Sets the text and makes the cell a text cell.
    void SetCellText(int row, int column, const wxString& text);
    /// The cell's text.
    wxString GetCellText(int row, int column) const;
    /// A small text in the cell's top-right corner (a day's 休 or 班), in the
    /// mark font and the cell's text colour; empty for none. Layout keeps
    /// room for it on both sides of the centred text.
    void SetCellMark(int row, int column, const wxString& mark);
    wxString GetCellMark(int row, int column) const;
    /// Font of the corner marks; a null font falls back to the control's font.
    /// Cells with the MARK_ROOM flag keep room for `room` on both sides of
    /// their text, so that a mark arriving later does not widen the grid.
    void SetMarkFont(const wxFont& font, const wxString& room = wxString());
    /// Font of the cell's text; a null font falls back to the control's font.
    void SetCellFont(int row, int column, const wxFont& font);
    /// Text and background colour; an unset colour clears that colour.
    void SetCellColours(int row, int column, const wxColour& text, const wxColour& background);
    /// The cell's own text colour (unset: the control's foreground colour is used).
    wxColour GetCellTextColour(int row, int column) const;
    /// The cell's own background colour (unset: no fill).
    wxColour GetCellBackgroundColour(int row, int column) const;
    /// Inner margins between the cell's edge and its text.
    void SetCellInsets(int row, int column, int left, int top, int right, int bottom);
    /// Alignment of the text inside the inner rectangle (wxALIGN_* bits).
    void SetCellAlignment(int row, int column, int alignment);
    /// The flags word (line bits and the text bit).
    int GetCellFlags(int row, int column) const;
    /// Replaces the flags word.
    void SetCellFlags(int row, int column, int flags);
    /// An invisible cell draws only its border lines.
    void SetCellVisible(int row, int column, bool visible);
    bool IsCellVisible(int row, int column) const;
    /// Whether the cell is highlighted now.
    bool IsCellHighlighted(int row, int column) const;
    /// Rectangle of the cell in client coordinates as the last LayoutCells placed it.
    wxRect GetCellRect(int row, int column) const;

    /// Highlights exactly the listed cells and repaints at once; does nothing
    /// when one of them is highlighted already. A count of 0 clears all.
    void SetHighlight(int count, const int* rows, const int* columns);
    /// Fill of highlighted cells.
    void SetHighlightColour(const wxColour& colour);
    const wxColour& GetHighlightColour() const { return highlightColour_; }
    /// Colour of the border lines.
    void SetLineColour(const wxColour& colour);
    const wxColour& GetLineColour() const { return lineColour_; }

    /// Column under client x, or -1 left of the first column.
    int ColumnAt(int x) const;
    /// Row under client y, or -1 above the first row.
    int RowAt(int y) const;

    /// Computes the geometry of every cell from its content, invalidates the
    /// best size and repaints.
    void LayoutCells();

    /// Sets the background text and repaints.
    void SetLabel(const wxString& label) override;

    /// Draws the control as it looks now onto `dc`, client origin at the DC's origin.
    void Render(wxDC& dc) const;

    wxVisualAttributes GetDefaultAttributes() const override;

protected:
    wxSize DoGetBestSize() const override;

private:
    struct Cell {
        int x = 0, y = 0;
        int width = 6, height = 6;
        wxFont font;
        wxColour textColour;
        wxColour backgroundColour;
        bool highlighted = false;
        bool visible = true;
        int flags = 0;
        int alignment = wxALIGN_CENTRE;
        int insetLeft = 3, insetTop = 3, insetRight = 3, insetBottom = 3;
        wxString text;
        wxString mark;
        /// Extent of the text in the cell's own font as the last layout measured
        /// it; unset (-1) when the text or font changed since.
        wxSize textExtent = wxDefaultSize;
        /// Extent of the mark in the mark font as the last layout measured it.
        wxSize markExtent = wxDefaultSize;
    };

    void Init();
    bool HasCell(int row, int column) const;
    Cell& At(int row, int column) { return cells_[row * columns_ + column]; }
    const Cell& At(int row, int column) const { return cells_[row * columns_ + column]; }
    /// Measures every text cell and sets the column widths and row heights,
    /// with the equal-width and equal-height bits applied.
    void MeasureTracks();
    void DrawCell(wxDC& dc, const Cell& cell) const;

    /// Text extents by font, kept across layouts: a new month shows mostly
    /// texts that an earlier one measured already.
    struct FontExtents {
        wxFont font;
        /// Shared by the entries of equal fonts held in different objects.
        std::shared_ptr<std::unordered_map<wxString, wxSize>> extents;
    };
    FontExtents& ExtentsOf(const wxFont& font);
    /// The extent of `text` in `font`, measured once per font and text;
    /// `known` keeps the entry of the font last asked for.
    wxSize MeasureText(wxDC& dc, const wxFont& font, const wxString& text, FontExtents*& known);

    void OnPaint(wxPaintEvent& event);
    void OnEraseBackground(wxEraseEvent& event);

    int rows_ = 0;
    int columns_ = 0;
    long gridStyle_ = 0;
    wxColour highlightColour_;
    wxColour lineColour_;
    wxFont markFont_;
    wxString markRoom_;
    std::vector<Cell> cells_;
    // Track sizes of the last LayoutCells, from which the best size follows.
    std::vector<int> columnWidths_;
    std::vector<int> rowHeights_;
    std::vector<FontExtents> extentCache_;

    wxDECLARE_DYNAMIC_CLASS(wxSimpleGrid);
    wxDECLARE_EVENT_TABLE();
};
