#include "tray/DayIcon.h"

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const wxColour kInk(60, 64, 72);
const wxColour kHeader(214, 48, 49);
const wxColour kPage(255, 255, 255);
// The font size at which a number's ink is first measured.
constexpr int kSamplePixels = 64;

// A transparent image of `width` x `height` to draw on.
wxImage Clear(int width, int height) {
    wxImage image(width, height);
    image.InitAlpha();
    std::memset(image.GetAlpha(), 0, std::size_t(width) * std::size_t(height));
    return image;
}

wxFont NumberFont(int pixels) {
    return wxFont(wxFontInfo(wxSize(0, pixels)).Family(wxFONTFAMILY_SWISS).Bold());
}

// The inked part of `text` in `font`, as drawn at the origin of a canvas
// large enough to hold it.
wxRect InkOf(const wxString& text, const wxFont& font, int canvas) {
    wxImage image = Clear(canvas, canvas);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(image));
        gc->SetFont(font, kInk);
        gc->DrawText(text, 0, 0);
    }  // the drawing reaches the image here
    int left = canvas, top = canvas, right = -1, bottom = -1;
    for (int y = 0; y < canvas; ++y) {
        for (int x = 0; x < canvas; ++x) {
            if (image.GetAlpha(x, y) < 64)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? wxRect() : wxRect(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace

wxImage DrawDayIcon(int day, int size) {
    // Whole pixels: the margin, the frame and the header band grow with the size.
    const int margin = std::max(1, size / 16);
    const int frame = std::max(1, (size + 8) / 16);
    const wxRect page(margin, margin, size - 2 * margin, size - 2 * margin);
    const wxRect inside = wxRect(page).Deflate(frame);
    const int header = (inside.height + 2) / 4;
    const wxRect body(inside.x, inside.y + header, inside.width, inside.height - header);

    // The largest number that leaves a pixel of paper around it: its ink
    // grows with the font, so a large sample gives the size to start from.
    const wxString number = wxString::Format("%d", day);
    const wxSize room(body.width - 2, body.height - 2);
    const wxRect sample = InkOf(number, NumberFont(kSamplePixels), kSamplePixels * 2);
    int pixels = sample.IsEmpty() ? room.y
                                  : 1 + kSamplePixels * std::min(double(room.x) / sample.width,
                                                                 double(room.y) / sample.height);
    wxFont font;
    wxRect ink;
    for (; pixels >= 4; --pixels) {
        font = NumberFont(pixels);
        ink = InkOf(number, font, pixels * 2);
        if (ink.width <= room.x && ink.height <= room.y)
            break;
    }

    wxImage icon = Clear(size, size);
    {
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(icon));
        gc->SetPen(*wxTRANSPARENT_PEN);
        const auto fill = [&gc](const wxRect& r, const wxColour& colour) {
            gc->SetBrush(wxBrush(colour));
            gc->DrawRectangle(r.x, r.y, r.width, r.height);
        };
        fill(page, kInk);
        fill(inside, kPage);
        fill(wxRect(inside.x, inside.y, inside.width, header), kHeader);
        gc->SetFont(font, kInk);
        // Centred on whole pixels, by its ink rather than its line box.
        gc->DrawText(number, body.x + (body.width - ink.width) / 2 - ink.x,
                     body.y + (body.height - ink.height + 1) / 2 - ink.y);
    }
    return icon;
}
