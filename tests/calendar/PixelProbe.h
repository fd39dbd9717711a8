// Reading back what the calendar's controls draw: into a memory bitmap
// through their Render, or from the screen of the virtual display.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/window.h>

#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace probe {

/// What `control` draws, rendered into a bitmap of its client size over `fill`.
template <typename Control>
wxImage Rendered(const Control& control, const wxColour& fill = wxColour(1, 2, 3)) {
    const wxSize size = control.GetClientSize();
    wxBitmap bitmap(std::max(size.x, 1), std::max(size.y, 1));
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(fill));
        dc.Clear();
        control.Render(dc);
    }
    return bitmap.ConvertToImage();
}

/// The window's client area as the screen shows it now, read by a separate
/// X client (GTK's screen DC keeps returning a stale root picture once it has
/// read one before the window was mapped).
inline wxImage OnScreen(wxWindow* window) {
    const wxSize size = window->GetClientSize();
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const std::string png = testsupport::RunTool(
        wxString::Format("import -window root -crop %dx%d+%d+%d +repage png:-", size.x, size.y,
                         origin.x, origin.y).ToStdString());
    wxMemoryInputStream stream(png.data(), png.size());
    wxImage image;
    if (png.empty() || !image.LoadFile(stream, wxBITMAP_TYPE_PNG) || image.GetSize() != size)
        return wxImage(std::max(size.x, 1), std::max(size.y, 1));  // all black: "not there yet"
    return image;
}

inline wxColour At(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

inline bool Near(const wxColour& a, const wxColour& b, int tolerance) {
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

/// Pixels inside `area` within `tolerance` of `colour`.
inline int Count(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance = 0) {
    const wxRect clipped = area.Intersect(wxRect(image.GetSize()));
    int count = 0;
    for (int y = clipped.y; y < clipped.GetBottom() + 1; ++y)
        for (int x = clipped.x; x < clipped.GetRight() + 1; ++x)
            if (Near(At(image, x, y), colour, tolerance))
                ++count;
    return count;
}

/// Pixels inside `area` that differ from `colour` by more than `tolerance`.
inline int CountOther(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance = 0) {
    const wxRect clipped = area.Intersect(wxRect(image.GetSize()));
    return clipped.width * clipped.height - Count(image, clipped, colour, tolerance);
}

}  // namespace probe
