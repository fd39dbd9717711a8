// The dot-matrix display on a real display: its best sizes, resizing with
// the text, the font's atlas as a bitmap, and what it paints, in a memory
// bitmap and on the screen.
#include "timeservice/wxMatrixDisplay.h"

#include "PixelProbe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/panel.h>

namespace {

// The Time Service dialog's look: font 1, LCD colours, 8 x 8 dots.
void DialogStyle(wxMatrixDisplay& display) {
    display.SetFontStyle(1, 2, 8, 8, 1, 1, 2, 2);
}

class MatrixDisplayTest : public testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "matrix", wxPoint(10, 10), wxSize(700, 300));
        panel_ = new wxPanel(frame_);
        frame_->Show();
    }
    void TearDown() override { frame_->Destroy(); }

    wxMatrixDisplay* Make(const wxString& text, long fontType = 0) {
        return new wxMatrixDisplay(panel_, wxID_ANY, text, wxPoint(5, 5), wxDefaultSize, fontType);
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_F(MatrixDisplayTest, BestSizesCountCellsMarginsAndTheThemedBorder) {
    wxMatrixDisplay* display = Make("00:00:00");
    EXPECT_EQ(display->GetBorder(), wxBORDER_THEME);
    // Default style: cells of 5 x (4 + 1) + 2 = 27 by 7 x (4 + 1) + 2 = 37.
    EXPECT_EQ(display->GetBestSize(), wxSize(8 * 27 + 4 + 4, 37 + 4 + 4));
    EXPECT_EQ(display->GetSize(), display->GetBestSize()) << "the default size is the best size";

    DialogStyle(*display);
    EXPECT_EQ(display->GetBestSize(), wxSize(384, 73));
    EXPECT_EQ(display->GetSize(), wxSize(384, 73));

    display->SetLabel(wxEmptyString);
    EXPECT_EQ(display->GetBestSize(), wxSize(8, 73)) << "margins and border alone";
    EXPECT_EQ(display->GetSize(), wxSize(8, 73));
}

TEST_F(MatrixDisplayTest, OnlyATextOfAnotherLengthResizes) {
    wxMatrixDisplay* display = Make("00:00:00", 1);
    DialogStyle(*display);
    display->SetSize(500, 80);  // as a sizer might have made it
    display->SetLabel("00:00:01");
    EXPECT_EQ(display->GetSize(), wxSize(500, 80));
    EXPECT_EQ(display->GetLabel(), "00:00:01");

    display->SetLabel("-00:00:05");
    EXPECT_EQ(display->GetSize(), wxSize(9 * 47 + 8, 73));
}

TEST_F(MatrixDisplayTest, TheAtlasBitmapHoldsTheRenderedGlyphs) {
    wxMatrixDisplay* display = Make("0");
    DialogStyle(*display);
    const wxBitmapFont& font = display->GetBitmapFont();
    const wxImage expected = matrix::RenderAtlas(font.GetStyle());
    const wxImage atlas = font.GetAtlas().ConvertToImage();
    ASSERT_EQ(atlas.GetSize(), wxSize(32 * 47, 3 * 65));
    EXPECT_EQ(0, memcmp(atlas.GetData(), expected.GetData(), 32 * 47 * 3 * 65 * 3));

    const wxBitmap zero = font.GetGlyph('0');
    ASSERT_TRUE(zero.IsOk());
    EXPECT_EQ(zero.GetSize(), wxSize(47, 65));
    EXPECT_FALSE(font.GetGlyph(wxUniChar(0xE9)).IsOk());
    EXPECT_FALSE(font.GetGlyph(wxUniChar(31)).IsOk());
}

TEST_F(MatrixDisplayTest, BuildFontWithAnUnknownTypeChangesNothing) {
    wxBitmapFont font(1);
    font.BuildFont(0, 3, 6, 5, 2, 1, 3, 2);
    const wxImage before = font.GetAtlas().ConvertToImage();
    const wxRect cell = font.GetGlyphRect('A');

    font.BuildFont(2, 1, 9, 9, 0, 0, 0, 0);
    EXPECT_EQ(font.GetFontType(), 2);
    EXPECT_EQ(font.GetGlyphRect('A'), cell);
    EXPECT_EQ(font.GetCellWidth(), 5 * 8 + 3);
    const wxImage after = font.GetAtlas().ConvertToImage();
    ASSERT_EQ(after.GetSize(), before.GetSize());
    EXPECT_EQ(0, memcmp(after.GetData(), before.GetData(),
                        size_t(before.GetWidth()) * before.GetHeight() * 3));

    // A dot of no size draws nothing either.
    font.BuildFont(1, 1, 0, 9, 0, 0, 0, 0);
    EXPECT_EQ(font.GetGlyphRect('A'), cell);
}

TEST_F(MatrixDisplayTest, ANonAsciiCharacterLeavesItsCellBlankButTakesIt) {
    wxMatrixDisplay* display = Make(wxString::FromUTF8("1\xC3\xA9" "1"));
    DialogStyle(*display);
    const wxImage shown = probe::Rendered(*display);
    const matrix::Scheme& lcd = matrix::SchemeColours(2);
    const wxImage atlas = display->GetBitmapFont().GetAtlas().ConvertToImage();
    const wxRect one = display->GetBitmapFont().GetGlyphRect('1');
    // Cell 0 and cell 2 both hold a '1' as the atlas has it; cell 1 is background.
    for (int cell : {0, 2}) {
        for (int y = 0; y < 65; ++y)
            for (int x = 0; x < 47; ++x)
                ASSERT_EQ(probe::At(shown, 2 + cell * 47 + x, 2 + y),
                          probe::At(atlas, one.x + x, one.y + y))
                    << "cell " << cell << " at " << x << "," << y;
    }
    EXPECT_EQ(probe::CountOther(shown, wxRect(2 + 47, 2, 47, 65), lcd.background), 0);
    // The margins are background too.
    EXPECT_EQ(probe::CountOther(shown, wxRect(0, 0, shown.GetWidth(), 2), lcd.background), 0);
}

// Whether the screen shows `expected` over the display's client area. The
// theme rounds the border's corners into the area: the 4 x 4 pixels at each
// corner are the theme's.
bool ScreenShows(wxWindow* display, const wxImage& expected) {
    const wxImage screen = probe::OnScreen(display);
    if (screen.GetSize() != expected.GetSize())
        return false;
    const int w = expected.GetWidth(), h = expected.GetHeight(), corner = 4;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool inCorner = (x < corner || x >= w - corner) && (y < corner || y >= h - corner);
            if (!inCorner && probe::At(screen, x, y) != probe::At(expected, x, y))
                return false;
        }
    }
    return true;
}

TEST_F(MatrixDisplayTest, ThePaintOnScreenIsTheRenderedPicture) {
    wxMatrixDisplay* display = Make("12:34:56", 1);
    DialogStyle(*display);
    frame_->Raise();
    const wxImage expected = probe::Rendered(*display);
    ASSERT_TRUE(testsupport::WaitFor([&] { return ScreenShows(display, expected); }))
        << "the screen never showed the display's picture";

    // A new text of the same length is painted without a resize.
    display->SetLabel("65:43:21");
    const wxImage changed = probe::Rendered(*display);
    ASSERT_FALSE(ScreenShows(display, changed)) << "nothing to see changing";
    EXPECT_TRUE(testsupport::WaitFor([&] { return ScreenShows(display, changed); }))
        << "the new text was not painted";
}

}  // namespace
