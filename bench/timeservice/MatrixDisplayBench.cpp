// The dot-matrix display as the countdown uses it: one repaint of
// "00:00:00" in the dialog's style (target: well under 1 ms, it happens once
// a second), the full paint path of a shown display, and the atlas build
// that a style change costs. Needs a display: run it through
// tests/support/desktop-session.sh (target run_matrix_display_bench).
#include "timeservice/MatrixGlyphs.h"
#include "timeservice/wxMatrixDisplay.h"

#include "GuiBench.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

namespace {

const matrix::Style kDialogStyle{1, 2, 8, 8, 1, 1, 2, 2};

void ApplyDialogStyle(wxMatrixDisplay& display) {
    display.SetFontStyle(kDialogStyle.type, kDialogStyle.scheme, kDialogStyle.dotWidth,
                         kDialogStyle.dotHeight, kDialogStyle.dotGapX, kDialogStyle.dotGapY,
                         kDialogStyle.spacingX, kDialogStyle.spacingY);
}

// What OnPaint draws: background and eight glyph cells, into a bitmap.
void Repaint(benchmark::State& state) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
    auto* display = new wxMatrixDisplay(frame, wxID_ANY, "00:00:00");
    ApplyDialogStyle(*display);
    wxBitmap bitmap(display->GetClientSize());
    wxMemoryDC dc(bitmap);
    for (auto _ : state)
        display->Render(dc);
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(Repaint)->Unit(benchmark::kMicrosecond);

// The countdown's tick as the screen sees it: a new text, then the paint
// through the toolkit's buffered paint path on a shown window.
void TickOnScreen(benchmark::State& state) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
    auto* display = new wxMatrixDisplay(frame, wxID_ANY, "00:00:00");
    ApplyDialogStyle(*display);
    frame->SetClientSize(display->GetSize());
    frame->Show();
    wxTheApp->Yield();
    int second = 0;
    for (auto _ : state) {
        display->SetLabel(wxString::Format("00:00:%02d", second));
        display->Update();
        second = (second + 1) % 60;
    }
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(TickOnScreen)->Unit(benchmark::kMicrosecond);

// A style change: every glyph of the font rendered into a new atlas bitmap.
void AtlasBuild(benchmark::State& state) {
    wxBitmapFont font(0);
    int scheme = 0;
    for (auto _ : state) {
        font.BuildFont(1, scheme, 8, 8, 1, 1, 2, 2);
        scheme = (scheme + 1) % matrix::kSchemeCount;
    }
}
BENCHMARK(AtlasBuild)->Unit(benchmark::kMicrosecond);

// The same without the bitmap: the atlas image alone, which needs no display.
void AtlasImage(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(matrix::RenderAtlas(kDialogStyle));
}
BENCHMARK(AtlasImage)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunGuiBenchmarks(argc, argv);
}
