// The label control on a real display: text and picture modes, sizing from
// its content, the parent's colours, and what it draws.
#include "calendar/wxStatic.h"

#include "PixelProbe.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>

namespace {

// The panel's background, against which pixel counts later tell the label's own background from
// its parent's; it is a colour no label in these tests is given directly.
const wxColour kPaper(255, 240, 120);

// Each test gets a fresh, shown 500×300 frame holding one panel painted kPaper; every label made
// by Make is a child of that panel, so destroying the frame in TearDown takes the labels with it
// and no test deletes them itself.
class StaticTest : public testing::Test {
protected:
    // The frame is shown so that paints_on_screen_without_an_erase has a real window on the
    // display to capture.
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "label", wxPoint(20, 20), wxSize(500, 300));
        panel_ = new wxPanel(frame_);
        panel_->SetBackgroundColour(kPaper);
        frame_->Show();
    }
    void TearDown() override { frame_->Destroy(); }

    // Two-step creation: wx requires the paint background style to be set before Create, so the
    // control is constructed empty first. The default size lets the control size itself from its
    // content, and EXPECT rather than ASSERT is used because gtest's ASSERT only works in
    // functions returning void.
    wxStatic* Make(const wxString& label, long flags) {
        auto* label_ = new wxStatic;
        label_->SetBackgroundStyle(wxBG_STYLE_PAINT);
        EXPECT_TRUE(label_->Create(panel_, wxID_ANY, label, wxPoint(5, 5), wxDefaultSize, flags));
        return label_;
    }

    // The reference size: a memory DC with the label's font measures the text, and the sizing
    // tests expect the control's size to equal this exactly, so any padding added by the control
    // would fail them.
    static wxSize Extent(const wxString& text, const wxFont& font) {
        wxMemoryDC dc;
        dc.SetFont(font);
        return dc.GetMultiLineTextExtent(text);
    }

    // A bitmap of one flat colour, so pixel counts can check the exact area a picture covers.
    static wxBitmap Square(int side, const wxColour& colour) {
        wxBitmap bitmap(side, side);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(colour));
        dc.Clear();
        return bitmap;
    }

    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
};

TEST_F(StaticTest, text_labels_take_the_size_of_their_text_at_once) {
    wxStatic* label = Make("May", 32);
    // Created with 32, the control reports 33, the same value it reports again whenever it holds
    // text.
    EXPECT_EQ(label->GetModeFlags(), 33);
    EXPECT_EQ(label->GetSize(), Extent("May", label->GetFont()));

    // The new label resizes the control at once, with no layout pass in between.
    label->SetLabel("September");
    EXPECT_EQ(label->GetSize(), Extent("September", label->GetFont()));
    EXPECT_GT(label->GetSize().x, Extent("May", label->GetFont()).x);

    const int before = label->GetSize().y;
    const wxFont big(wxFontInfo(40).Bold());
    // A font change also resizes it, and the position stays at (5, 5), so the control grows right
    // and down only.
    label->SetFont(big);
    EXPECT_EQ(label->GetSize(), Extent("September", big));
    EXPECT_GT(label->GetSize().y, before);
    EXPECT_EQ(label->GetPosition(), wxPoint(5, 5));

    // The same text again still brings the control back to its text's size.
    label->SetSize(3, 3);
    label->SetLabel("September");
    EXPECT_EQ(label->GetSize(), Extent("September", big));
}

TEST_F(StaticTest, picture_labels_start_empty_in_text_mode_until_given_a_picture) {
    // The note's resize grip: picture bit, empty label, picture set afterwards.
    wxStatic* grip = Make(wxEmptyString, 34);
    // With the picture flag but no picture yet, the control reports 33 and measures as empty text
    // in its font.
    EXPECT_EQ(grip->GetModeFlags(), 33);
    EXPECT_EQ(grip->GetBestSize(), Extent(wxEmptyString, grip->GetFont()));

    grip->SetBitmap(Square(16, wxColour(0, 0, 200)));
    EXPECT_EQ(grip->GetModeFlags(), 34);
    EXPECT_EQ(grip->GetBestSize(), wxSize(16, 16));

    // A 16×16 picture in a 40×30 control is centred at ((40 − 16) / 2, (30 − 16) / 2) = (12, 7),
    // the rectangle probed next; the other 1200 − 256 = 944 pixels must show the parent's kPaper.
    grip->SetSize(40, 30);
    const wxImage image = probe::Rendered(*grip);
    EXPECT_EQ(probe::Count(image, wxRect(12, 7, 16, 16), wxColour(0, 0, 200)), 16 * 16);
    EXPECT_EQ(probe::Count(image, wxRect(0, 0, 40, 30), kPaper), 40 * 30 - 16 * 16);

    // Setting text on a picture label switches it back to 33.
    grip->SetLabel("text again");
    EXPECT_EQ(grip->GetModeFlags(), 33);
}

TEST_F(StaticTest, pictures_load_from_a_location_or_come_from_an_icon) {
    testsupport::TempDir dir;
    const wxString path = dir.File("grip.png");
    ASSERT_TRUE(Square(12, wxColour(200, 0, 0)).ConvertToImage().SaveFile(path, wxBITMAP_TYPE_PNG));

    // With 34, the label given to Create is taken as a file location: the picture is loaded from
    // it, yet GetLabel still returns the path.
    wxStatic* fromCreate = Make(path, 34);
    EXPECT_EQ(fromCreate->GetModeFlags(), 34);
    EXPECT_EQ(fromCreate->GetBestSize(), wxSize(12, 12));
    EXPECT_EQ(fromCreate->GetLabel(), path);

    wxStatic* loaded = Make("title", 33);
    // LoadBitmap switches a text label to picture mode; a failed load returns false, keeps mode 34
    // and leaves no valid bitmap, so the earlier 12×12 picture is gone.
    EXPECT_TRUE(loaded->LoadBitmap(path));
    EXPECT_EQ(loaded->GetModeFlags(), 34);
    EXPECT_EQ(loaded->GetBitmap().GetSize(), wxSize(12, 12));
    EXPECT_FALSE(loaded->LoadBitmap(dir.File("missing.png")));
    EXPECT_EQ(loaded->GetModeFlags(), 34);
    EXPECT_FALSE(loaded->GetBitmap().IsOk());

    wxIcon icon;
    icon.CopyFromBitmap(Square(20, wxColour(0, 120, 0)));
    wxStatic* fromIcon = Make("x", 32);
    // SetIcon switches a label created with 32 to picture mode, and the best size follows the
    // icon's 20×20.
    fromIcon->SetIcon(icon);
    EXPECT_EQ(fromIcon->GetModeFlags(), 34);
    EXPECT_EQ(fromIcon->GetBestSize(), wxSize(20, 20));
}

TEST_F(StaticTest, draws_on_the_parents_colours_unless_given_its_own) {
    // The block characters fill most of their cell, so the text gives many foreground pixels to
    // count.
    wxStatic* title = Make(wxString::FromUTF8("██"), 33);
    EXPECT_EQ(title->GetBackgroundColour(), kPaper);
    EXPECT_EQ(title->GetForegroundColour(), panel_->GetForegroundColour());
    EXPECT_EQ(title->GetFont(), panel_->GetFont());

    // The panel's foreground is changed only after the label exists; blue in the label's drawing
    // shows it reads the parent's colour when it paints. The extra 20 pixels of width leave
    // background at (1, 1).
    panel_->SetForegroundColour(wxColour(0, 0, 255));
    title->SetSize(title->GetSize() + wxSize(20, 0));
    wxImage image = probe::Rendered(*title);
    EXPECT_EQ(probe::At(image, 1, 1), kPaper);
    EXPECT_GT(probe::Count(image, wxRect(image.GetSize()), wxColour(0, 0, 255), 40), 20);

    // A note recoloured later: the label follows without being told.
    panel_->SetBackgroundColour(wxColour(180, 255, 180));
    image = probe::Rendered(*title);
    EXPECT_EQ(probe::At(image, 1, 1), wxColour(180, 255, 180));

    // A colour set on the label itself wins over the parent's.
    title->SetBackgroundColour(wxColour(9, 9, 9));
    EXPECT_EQ(probe::At(probe::Rendered(*title), 1, 1), wxColour(9, 9, 9));
}

TEST_F(StaticTest, a_label_that_does_not_fit_is_centred_and_clipped_at_both_sides) {
    const wxColour ink(200, 0, 0);
    wxStatic* label = Make(wxString::FromUTF8("██████"), 33);
    label->SetForegroundColour(ink);
    const wxSize full = label->GetSize();
    // At a third of its full width, a centred text is shifted left by a third of its width: with
    // full.x = 90, the visible 30 columns show text columns 30 to 59, so both the first and the
    // last column land on ink.
    label->SetSize(full.x / 3, full.y);

    const wxImage image = probe::Rendered(*label);
    const int midY = full.y / 2;
    EXPECT_EQ(probe::At(image, 0, midY), ink);
    EXPECT_EQ(probe::At(image, full.x / 3 - 1, midY), ink);
}

// The paint background style means no erase event clears the window, so the control must fill its
// own background; WaitFor polls because painting on screen happens only once the event loop runs.
TEST_F(StaticTest, paints_on_screen_without_an_erase) {
    wxStatic* label = Make(wxString::FromUTF8("██"), 33);
    label->SetForegroundColour(wxColour(0, 0, 255));
    label->SetBackgroundColour(wxColour(255, 0, 0));
    label->SetSize(label->GetSize() + wxSize(10, 10));
    EXPECT_TRUE(testsupport::WaitFor([&] {
        const wxImage screen = probe::OnScreen(label);
        return probe::At(screen, 1, 1) == wxColour(255, 0, 0) &&
               probe::Count(screen, wxRect(screen.GetSize()), wxColour(0, 0, 255), 40) > 20;
    }));
}

TEST_F(StaticTest, is_created_by_class_name) {
    // wx's runtime type information builds the object from its class name alone; ownership is
    // released before Create because a created child belongs to the panel and is destroyed with
    // the frame.
    std::unique_ptr<wxObject> object(wxCreateDynamicObject("wxStatic"));
    auto* label = wxDynamicCast(object.get(), wxStatic);
    ASSERT_NE(label, nullptr);
    object.release();
    ASSERT_TRUE(label->Create(panel_, wxID_ANY, "made by name"));
    EXPECT_EQ(label->GetClassInfo()->GetClassName(), wxString("wxStatic"));
    // Created with no style, the label has no border and reports mode 1.
    EXPECT_EQ(label->GetBorder(), wxBORDER_NONE);
    EXPECT_EQ(label->GetModeFlags(), 1);
    EXPECT_EQ(label->GetLabel(), "made by name");
}

}  // namespace
