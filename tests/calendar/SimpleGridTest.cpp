// The grid control on a real display: geometry from cell contents, hit
// testing, the hover highlight rules and what it draws.
#include "calendar/wxSimpleGrid.h"

#include "PixelProbe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>

namespace {

// Tests the grid control on its own, placed in a panel of a shown frame: each test makes a
// CountingGrid with MakeGrid, fills cells with text, fonts, insets, colours or flags, runs
// LayoutCells or Fit, then checks cell rectangles, hit testing, highlight state or rendered
// pixels. Only cells with the text bit contribute to sizes, giving their text extent in their own
// font or the control font plus insets; each column and row takes its largest cell, and
// EQUAL_COLUMNS or EQUAL_ROWS give every track the largest of all. The best size is the sum of the
// tracks plus one pixel each way. CountingGrid counts Refresh calls so highlight tests can tell a
// repaint from none.
const wxColour kBackground(250, 250, 250);
const wxColour kLines(0, 0, 0);
const wxColour kHighlight(0, 0, 255);

// Counts repaint requests, so a test can tell "repainted" from "left alone".
class CountingGrid : public wxSimpleGrid {
public:
    using wxSimpleGrid::wxSimpleGrid;
    // Counts every request, then paints as the base class does.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override {
        ++refreshes;
        wxSimpleGrid::Refresh(eraseBackground, rect);
    }
    int refreshes = 0;
};

class SimpleGridTest : public testing::Test {
protected:
    void SetUp() override {
        // The frame is shown at once; grids are made later on its panel.
        frame_ = new wxFrame(nullptr, wxID_ANY, "grid", wxPoint(20, 20), wxSize(400, 300));
        panel_ = new wxPanel(frame_);
        // Grids take this background from their parent, which the pixel checks compare with.
        panel_->SetBackgroundColour(kBackground);
        frame_->Show();
    }
    void TearDown() override { frame_->Destroy(); }

    CountingGrid* MakeGrid(long style, int rows, int columns) {
        auto* grid = new CountingGrid(panel_, wxID_ANY, wxEmptyString, wxPoint(0, 0),
                                      wxDefaultSize, style);
        grid->SetGridSize(rows, columns);
        grid->SetLineColour(kLines);
        grid->SetHighlightColour(kHighlight);
        return grid;
    }

    // Lays out and sizes the grid to its best size, as a sizer would.
    static void Fit(wxSimpleGrid* grid) {
        // Fit is needed before rendering, because LayoutCells alone does not resize the window.
        grid->LayoutCells();
        grid->SetSize(grid->GetBestSize());
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

// A 2 x 3 grid whose cells contribute only insets, so every size is exact:
// preferred widths 10 20 - / 6 4 30, heights 4 6 - / 12 2 8 ("-": no text bit).
void FillInsetsOnly(wxSimpleGrid* grid) {
    // Preferred width is left plus right inset and height top plus bottom: cell (0, 0) gives 4 + 6
    // = 10 by 1 + 3 = 4.
    struct Inset { int row, column, left, top, right, bottom; };
    const Inset insets[] = {
        {0, 0, 4, 1, 6, 3},  {0, 1, 10, 3, 10, 3},
        {1, 0, 3, 6, 3, 6},  {1, 1, 2, 1, 2, 1}, {1, 2, 15, 4, 15, 4},
    };
    for (const Inset& i : insets) {
        // An empty SetCellText still sets the text bit, so the cell's insets count.
        grid->SetCellText(i.row, i.column, wxEmptyString);
        grid->SetCellInsets(i.row, i.column, i.left, i.top, i.right, i.bottom);
    }
    // Cell (0, 2) keeps no text bit: its (large) insets must not count.
    grid->SetCellInsets(0, 2, 90, 90, 90, 90);
}

struct LayoutCase {
    long style;
    std::vector<int> columnWidths;
    std::vector<int> rowHeights;
};

class SimpleGridLayoutTest : public SimpleGridTest,
                             public testing::WithParamInterface<LayoutCase> {};

TEST_P(SimpleGridLayoutTest, tracks_follow_the_cells_and_the_style_bits) {
    const LayoutCase& c = GetParam();
    wxSimpleGrid* grid = MakeGrid(c.style, 2, 3);
    FillInsetsOnly(grid);
    grid->LayoutCells();

    int y = 0;
    for (int r = 0; r < 2; ++r) {
        int x = 0;
        for (int col = 0; col < 3; ++col) {
            // Tracks are packed from (0, 0) with no gaps, so each cell starts where the previous
            // one ends.
            EXPECT_EQ(grid->GetCellRect(r, col), wxRect(x, y, c.columnWidths[col], c.rowHeights[r]))
                << "cell " << r << "," << col;
            x += c.columnWidths[col];
        }
        y += c.rowHeights[r];
    }
    const int width = c.columnWidths[0] + c.columnWidths[1] + c.columnWidths[2];
    // Example for style 0: columns 10 + 20 + 30 and rows 6 + 12 give a best size of 61 by 19.
    EXPECT_EQ(grid->GetBestSize(), wxSize(width + 1, y + 1));
}

// Equal columns take the widest, 30; equal rows the tallest, 12.
INSTANTIATE_TEST_SUITE_P(
    styles, SimpleGridLayoutTest,
    testing::Values(LayoutCase{0, {10, 20, 30}, {6, 12}},
                    LayoutCase{wxSimpleGrid::EQUAL_COLUMNS, {30, 30, 30}, {6, 12}},
                    LayoutCase{wxSimpleGrid::EQUAL_ROWS, {10, 20, 30}, {12, 12}},
                    LayoutCase{wxSimpleGrid::EQUAL_COLUMNS | wxSimpleGrid::EQUAL_ROWS,
                               {30, 30, 30}, {12, 12}}));

TEST_F(SimpleGridTest, text_cells_measure_their_text_in_their_own_font) {
    wxSimpleGrid* grid = MakeGrid(0, 1, 2);
    const wxFont big(wxFontInfo(28).Bold());
    grid->SetCellText(0, 0, "Wide text");
    grid->SetCellFont(0, 0, big);
    grid->SetCellText(0, 1, "two\nlines");
    grid->LayoutCells();

    // Measures as the grid would, through a memory DC with the given font.
    const auto extent = [](const wxString& text, const wxFont& font) {
        wxMemoryDC dc;
        dc.SetFont(font);
        return dc.GetMultiLineTextExtent(text);
    };
    const wxFont controlFont = grid->GetFont();
    const wxSize wide = extent("Wide text", big);
    const wxSize lines = extent("two\nlines", controlFont);
    // Width is the text extent plus six in each text cell; the row takes the taller of the two
    // cells.
    EXPECT_EQ(grid->GetCellRect(0, 0).width, wide.x + 6);
    EXPECT_EQ(grid->GetCellRect(0, 1).width, lines.x + 6);
    EXPECT_EQ(grid->GetCellRect(0, 0).height, std::max(wide.y, lines.y) + 6);
    EXPECT_GT(lines.y, extent("two", controlFont).y);
    EXPECT_GT(wide.y, extent("two", controlFont).y);

    // Measurements are kept per font: a new font, or a new control font for a
    // cell without one, is measured again.
    const wxFont bigger(wxFontInfo(40).Bold());
    grid->SetCellFont(0, 0, bigger);
    const wxFont biggerControlFont(wxFontInfo(30));
    grid->SetFont(biggerControlFont);
    grid->LayoutCells();
    EXPECT_EQ(grid->GetCellRect(0, 0).width, extent("Wide text", bigger).x + 6);
    EXPECT_EQ(grid->GetCellRect(0, 1).width, extent("two\nlines", biggerControlFont).x + 6);
    // Going back to the first font gives the first width again.
    grid->SetCellFont(0, 0, big);
    grid->LayoutCells();
    EXPECT_EQ(grid->GetCellRect(0, 0).width, wide.x + 6);
}

TEST_F(SimpleGridTest, a_grid_without_cells_is_one_pixel_and_paints_background_and_label) {
    wxSimpleGrid* grid = MakeGrid(0, 0, 0);
    grid->LayoutCells();
    // No cells still gives a best size of one pixel each way, and hit tests return -1.
    EXPECT_EQ(grid->GetBestSize(), wxSize(1, 1));
    EXPECT_EQ(grid->ColumnAt(5), -1);
    EXPECT_EQ(grid->RowAt(5), -1);

    grid->SetSize(120, 120);
    const wxImage bare = probe::Rendered(*grid);
    EXPECT_EQ(probe::CountOther(bare, wxRect(0, 0, 120, 120), kBackground), 0);

    // The label is drawn as background text in the control's font and foreground colour.
    grid->SetLabel("8");
    grid->SetFont(wxFontInfo(60).Bold());
    grid->SetForegroundColour(wxColour(0, 160, 0));
    const wxImage labelled = probe::Rendered(*grid);
    EXPECT_GT(probe::Count(labelled, wxRect(30, 30, 60, 60), wxColour(0, 160, 0), 10), 50);
}

TEST_F(SimpleGridTest, hit_testing_walks_the_laid_out_tracks) {
    wxSimpleGrid* grid = MakeGrid(0, 2, 3);
    FillInsetsOnly(grid);
    // Columns start at 0, 10 and 30; rows at 0 and 6.
    grid->LayoutCells();  // columns at 0, 10, 30; rows at 0, 6
    // Below 0 gives -1, a boundary belongs to the track that starts there, and anything past the
    // end gives the last track.
    const std::pair<int, int> columns[] = {{-1, -1}, {0, 0}, {9, 0}, {10, 1}, {29, 1}, {30, 2}, {5000, 2}};
    for (const auto& [x, column] : columns)
        EXPECT_EQ(grid->ColumnAt(x), column) << "x " << x;
    const std::pair<int, int> rows[] = {{-3, -1}, {0, 0}, {5, 0}, {6, 1}, {5000, 1}};
    for (const auto& [y, row] : rows)
        EXPECT_EQ(grid->RowAt(y), row) << "y " << y;
}

TEST_F(SimpleGridTest, highlight_repaints_only_when_the_highlighted_set_changes) {
    CountingGrid* grid = MakeGrid(0, 3, 2);
    const int groupRows[] = {0, 1};
    const int groupColumns[] = {0, 0};

    // Reset so only the calls below count.
    grid->refreshes = 0;
    grid->SetHighlight(2, groupRows, groupColumns);
    EXPECT_EQ(grid->refreshes, 1);
    EXPECT_TRUE(grid->IsCellHighlighted(0, 0));
    EXPECT_TRUE(grid->IsCellHighlighted(1, 0));

    // The pointer still moves within the same group.
    grid->SetHighlight(2, groupRows, groupColumns);
    EXPECT_EQ(grid->refreshes, 1);
    // A set that touches the highlighted group changes nothing either.
    const int overlapRows[] = {1, 2};
    // A set sharing a cell with the current group keeps the current group: no repaint, and (2, 0)
    // is not added.
    grid->SetHighlight(2, overlapRows, groupColumns);
    EXPECT_EQ(grid->refreshes, 1);
    EXPECT_FALSE(grid->IsCellHighlighted(2, 0));

    const int otherRows[] = {2};
    const int otherColumns[] = {1};
    grid->SetHighlight(1, otherRows, otherColumns);
    EXPECT_EQ(grid->refreshes, 2);
    EXPECT_FALSE(grid->IsCellHighlighted(0, 0));
    EXPECT_TRUE(grid->IsCellHighlighted(2, 1));

    // Clearing repaints every time.
    grid->SetHighlight(0, nullptr, nullptr);
    grid->SetHighlight(0, nullptr, nullptr);
    EXPECT_EQ(grid->refreshes, 4);
    EXPECT_FALSE(grid->IsCellHighlighted(2, 1));
}

// One cell of 40 x 40 (insets only), drawn at (0, 0).
class SimpleGridPaintTest : public SimpleGridTest {
protected:
    // Each cell has insets of 20 on all sides and no text, so it is 40 by 40 and cell c starts at
    // x = 40c.
    wxSimpleGrid* OneCellGrid(int columns = 1) {
        wxSimpleGrid* grid = MakeGrid(0, 1, columns);
        for (int c = 0; c < columns; ++c) {
            grid->SetCellText(0, c, wxEmptyString);
            grid->SetCellInsets(0, c, 20, 20, 20, 20);
        }
        return grid;
    }
};

TEST_F(SimpleGridPaintTest, highlight_covers_the_cells_own_background) {
    wxSimpleGrid* grid = OneCellGrid(2);
    const wxColour red(255, 0, 0);
    // Text colour first, background second; both cells get a red background.
    grid->SetCellColours(0, 0, wxNullColour, red);
    grid->SetCellColours(0, 1, wxNullColour, red);
    const int row[] = {0};
    const int column[] = {0};
    grid->SetHighlight(1, row, column);
    Fit(grid);

    const wxImage image = probe::Rendered(*grid);
    // Cell 0's centre shows the highlight over its red; cell 1, not highlighted, stays red.
    EXPECT_EQ(probe::At(image, 20, 20), kHighlight);
    EXPECT_EQ(probe::At(image, 60, 20), red);
}

TEST_F(SimpleGridPaintTest, an_invisible_cell_draws_only_its_frame) {
    wxSimpleGrid* grid = OneCellGrid();
    // Flags set directly: all lines and the text bit.
    grid->SetCellFlags(0, 0, wxSimpleGrid::LINES_ALL | wxSimpleGrid::TEXT_CELL);
    grid->SetCellText(0, 0, wxString::FromUTF8("██"));
    grid->SetCellColours(0, 0, wxColour(255, 0, 0), wxColour(0, 255, 0));
    const int row[] = {0};
    const int column[] = {0};
    grid->SetHighlight(1, row, column);
    Fit(grid);
    const wxRect cell = grid->GetCellRect(0, 0);

    grid->SetCellVisible(0, 0, false);
    const wxImage hidden = probe::Rendered(*grid);
    for (const wxPoint& p : {wxPoint(cell.width / 2, 0), wxPoint(0, cell.height / 2),
                             wxPoint(cell.width, cell.height / 2), wxPoint(cell.width / 2, cell.height)})
        EXPECT_EQ(probe::At(hidden, p.x, p.y), kLines) << "frame at " << p.x << "," << p.y;
    // Inside the frame nothing is drawn: no text, fill or highlight.
    EXPECT_EQ(probe::CountOther(hidden, wxRect(cell).Deflate(1), kBackground), 0);

    grid->SetCellVisible(0, 0, true);
    const wxImage shown = probe::Rendered(*grid);
    // Visible again, the highlight and the red text both come back.
    EXPECT_EQ(probe::At(shown, 3, 3), kHighlight);
    EXPECT_GT(probe::Count(shown, cell, wxColour(255, 0, 0), 30), 20);
}

TEST_F(SimpleGridPaintTest, text_sits_in_the_inner_rectangle_by_its_alignment) {
    const wxColour ink(200, 0, 0);
    struct Case {
        int alignment;
        bool atLeft, atCentre, atRight;
    };
    const Case cases[] = {
        {wxALIGN_CENTRE, false, true, false},
        {wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL, true, false, false},
        {wxALIGN_RIGHT | wxALIGN_CENTRE_VERTICAL, false, false, true},
    };
    for (const Case& c : cases) {
        wxSimpleGrid* grid = MakeGrid(0, 2, 1);
        grid->SetCellText(0, 0, wxString::FromUTF8("█"));
        grid->SetCellFont(0, 0, wxFontInfo(20));
        grid->SetCellColours(0, 0, ink, wxNullColour);
        grid->SetCellInsets(0, 0, 10, 10, 10, 10);
        grid->SetCellAlignment(0, 0, c.alignment);
        grid->SetCellText(1, 0, wxEmptyString);
        // The second row widens the column so the three alignments land at distinct places.
        grid->SetCellInsets(1, 0, 100, 0, 100, 0);  // makes the column 200 wide
        Fit(grid);
        const wxRect cell = grid->GetCellRect(0, 0);
        const int y = cell.y + cell.height / 2;
        const wxImage image = probe::Rendered(*grid);
        // Probes at 12 pixels inside the left edge, the centre and 12 inside the right edge; the
        // glyph sits within the 10-pixel insets.
        EXPECT_EQ(probe::Near(probe::At(image, cell.x + 12, y), ink, 30), c.atLeft) << c.alignment;
        EXPECT_EQ(probe::Near(probe::At(image, cell.x + cell.width / 2, y), ink, 30), c.atCentre) << c.alignment;
        EXPECT_EQ(probe::Near(probe::At(image, cell.GetRight() - 12, y), ink, 30), c.atRight) << c.alignment;
        // Five pixels in lies within the inset, so it stays background under any alignment.
        EXPECT_EQ(probe::At(image, cell.x + 5, y), kBackground) << c.alignment;
        // Each grid sits at (0, 0) of the panel, so the previous one is removed before the next
        // case.
        grid->Destroy();
    }
}

TEST_F(SimpleGridPaintTest, background_text_shows_through_unfilled_cells_only) {
    wxSimpleGrid* grid = MakeGrid(0, 3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            grid->SetCellText(r, c, wxEmptyString);
            grid->SetCellInsets(r, c, 20, 20, 20, 20);
        }
    const wxColour wheat(216, 216, 191);
    // A large label drawn behind all nine cells.
    grid->SetFont(wxFontInfo(72).Bold());
    grid->SetForegroundColour(wheat);
    grid->SetLabel("8");
    Fit(grid);
    const wxRect middle = grid->GetCellRect(1, 1);

    EXPECT_GT(probe::Count(probe::Rendered(*grid), middle, wheat, 8), 20);

    grid->SetCellColours(1, 1, wxNullColour, wxColour(255, 255, 255));
    const wxImage covered = probe::Rendered(*grid);
    // A cell with its own background hides the label inside its frame, while a neighbour without
    // one still shows it.
    EXPECT_EQ(probe::Count(covered, wxRect(middle).Deflate(1), wheat, 8), 0);
    EXPECT_GT(probe::Count(covered, grid->GetCellRect(0, 1), wheat, 8), 0);
}

TEST_F(SimpleGridPaintTest, the_paint_handler_draws_what_render_draws) {
    wxSimpleGrid* grid = OneCellGrid(2);
    const int row[] = {0};
    const int column[] = {1};
    grid->SetHighlight(1, row, column);
    Fit(grid);
    const wxRect highlighted = grid->GetCellRect(0, 1);
    const wxPoint centre(highlighted.x + highlighted.width / 2, highlighted.y + highlighted.height / 2);
    // The paint handler must give the same picture as Render, once the screen has caught up.
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const wxImage screen = probe::OnScreen(grid);
        return probe::At(screen, centre.x, centre.y) == kHighlight &&
               probe::At(screen, 20, 20) == kBackground;
    }));
}

TEST_F(SimpleGridTest, is_created_by_class_name_and_takes_the_parents_attributes) {
    // Created by class name, the object is held by unique_ptr until the cast is checked.
    std::unique_ptr<wxObject> object(wxCreateDynamicObject("wxSimpleGrid"));
    auto* grid = wxDynamicCast(object.get(), wxSimpleGrid);
    ASSERT_NE(grid, nullptr);
    // Released because Create gives the grid to the panel as its parent.
    object.release();
    ASSERT_TRUE(grid->Create(panel_, wxID_ANY, "7", wxDefaultPosition, wxDefaultSize,
                             wxSimpleGrid::EQUAL_ROWS));
    EXPECT_EQ(grid->GetGridStyle(), wxSimpleGrid::EQUAL_ROWS);
    EXPECT_EQ(grid->GetLabel(), "7");
    // Defaults: no border, the parent's background, and grey lines and highlight.
    EXPECT_EQ(grid->GetBorder(), wxBORDER_NONE);
    EXPECT_EQ(grid->GetBackgroundColour(), kBackground);
    EXPECT_EQ(grid->GetHighlightColour(), wxColour(192, 192, 192));
    EXPECT_EQ(grid->GetLineColour(), wxColour(192, 192, 192));

    grid->SetGridSize(1, 1);
    // New cells take the grid's style bits as their flags; setting text adds the text bit.
    EXPECT_EQ(grid->GetCellFlags(0, 0), wxSimpleGrid::EQUAL_ROWS);
    grid->SetCellText(0, 0, "x");
    EXPECT_EQ(grid->GetCellFlags(0, 0), wxSimpleGrid::EQUAL_ROWS | wxSimpleGrid::TEXT_CELL);
    EXPECT_EQ(grid->GetCellText(0, 0), "x");

    // The grid has no background of its own, so it follows a later change to its parent.
    panel_->SetBackgroundColour(wxColour(1, 100, 200));
    EXPECT_EQ(grid->GetBackgroundColour(), wxColour(1, 100, 200));
}

}  // namespace
