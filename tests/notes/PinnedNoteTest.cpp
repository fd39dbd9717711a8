// Notes pinned into the desktop, as the X server shows them: with opacity 0
// the paper is see-through (the window's X shape holds only what is drawn on
// it), with any other opacity the whole note shows, faded.
#include "notes/NoteManager.h"
#include "notes/SimpleNoteDlg.h"

#include "PinningController.h"
#include "SqliteTool.h"
#include "TestSupport.h"
#include "X11Probe.h"
#include "core/ResourceArchive.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using testsupport::TempDir;
using testsupport::WaitFor;

namespace {

// Pixels inside the window's X shape; the whole window when it has none.
long ShapeArea(unsigned long xid, const wxSize& window) {
    if (!x11probe::IsShaped(xid)) return long(window.x) * window.y;
    long area = 0;
    for (wxRegionIterator it(x11probe::BoundingShape(xid)); it; ++it)
        area += long(it.GetW()) * it.GetH();
    return area;
}

enum class PinnedBy { Loading, Menu, MenuThenColourChange };

struct PinCase {
    PinnedBy how;
    int opacity;
};

void PrintTo(const PinCase& c, std::ostream* out) {
    const char* how[] = {"pinned at load", "pinned from the menu", "colour changed while pinned"};
    *out << how[int(c.how)] << ", opacity " << c.opacity;
}

class PinnedNote : public testing::TestWithParam<PinCase> {
protected:
    static void SetUpTestSuite() {
        if (resourceBase.empty()) RegisterAppArchive();
    }
    void TearDown() override {
        store.reset();
        testsupport::PumpEvents();
    }

    TempDir dir;
    wxString path = dir.File("tessivar.db");
    PinningController controller;
    std::unique_ptr<NoteManager> store;
};

}  // namespace

TEST_P(PinnedNote, ShowsItsPaperOnlyAboveOpacityZero) {
    const PinCase& c = GetParam();
    controller.noteOpacity = c.opacity;
    store = std::make_unique<NoteManager>(controller, path);
    if (c.how == PinnedBy::Loading) {
        ASSERT_TRUE(store->NewNoteDB());
        Sql(path, "UPDATE note SET embeddesktop = 1");
    }
    store->ShowAllNotes();
    ASSERT_EQ(store->Notes().size(), 1u);
    SimpleNoteDlg* note = store->Notes()[0];
    ASSERT_TRUE(x11probe::WaitUntilMapped(note));
    const unsigned long xid = x11probe::XidOf(note);

    if (c.how != PinnedBy::Loading) {
        wxCommandEvent embed(wxEVT_MENU, static_cast<int>(SimpleNoteDlg::ID_MENU_EMBED));
        embed.SetInt(1);
        note->ProcessWindowEvent(embed);
    }
    ASSERT_TRUE(WaitFor([&] { return x11probe::OnEveryDesktop(xid); })) << "not pinned";
    const wxSize size = note->GetSize();
    const long whole = long(size.x) * size.y;
    long before = whole;
    if (c.how == PinnedBy::MenuThenColourChange) {
        if (c.opacity == 0) {
            ASSERT_TRUE(WaitFor([&] { return x11probe::IsShaped(xid); }));
            before = ShapeArea(xid, size);
        }
        store->SetAllNotesBgColour(wxColour(200, 230, 255));
        // More text, so that the shape built after the change differs from
        // the one before it.
        note->SetNoteText("Please input...\nmilk, bread, apples");
    }

    if (c.opacity == 0) {
        // The title, the text and the grip stay; the paper around them goes.
        long area = whole;
        EXPECT_TRUE(WaitFor([&] {
            area = ShapeArea(xid, size);
            return area > 0 && area < whole / 2 && area != before;
        }, std::chrono::seconds(10)))
            << "the shape covers " << area << " of " << whole << " pixels";
    } else {
        const unsigned long faded = 0xffffffffUL / 255 * c.opacity;
        ASSERT_TRUE(WaitFor([&] {
            const auto opacity = x11probe::WindowOpacity(xid);
            return opacity && *opacity / 0x1000000 == faded / 0x1000000;
        })) << "the note is not faded";
        EXPECT_EQ(ShapeArea(xid, size), whole) << "a faded note shows whole";
    }
    EXPECT_TRUE(note->IsEmbedDesktop());
}

INSTANTIATE_TEST_SUITE_P(
    Notes, PinnedNote,
    testing::Values(PinCase{PinnedBy::Loading, 0}, PinCase{PinnedBy::Loading, 128},
                    PinCase{PinnedBy::Menu, 0}, PinCase{PinnedBy::Menu, 128},
                    PinCase{PinnedBy::MenuThenColourChange, 0},
                    PinCase{PinnedBy::MenuThenColourChange, 128}));
