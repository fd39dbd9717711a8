// One full month of the month control: ShowMonth (texts, colours, lunar
// conversion, festivals and the public holidays of the shipped schedule),
// cell layout, and painting into a memory bitmap. Needs a display: run it
// through tests/support/desktop-session.sh (target run_rich_calendar_bench).
#include "calendar/wxRichCalendar.h"

#include "calendar/PublicHolidays.h"

#include "GuiBench.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/sizer.h>

#include <memory>

namespace {

void ShowLayoutPaint(benchmark::State& state) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxEmptyString);
    frame->SetBackgroundColour(wxColour(254, 254, 254));
    auto* calendar = new wxRichCalendar(frame, wxID_ANY);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(calendar, wxSizerFlags(1).Expand());
    frame->SetSizer(sizer);
    calendar->SetStyle(static_cast<int>(state.range(0)));
    auto holidays = std::make_shared<PublicHolidays>();
    holidays->AddFile(TESSIVAR_SHIPPED_HOLIDAYS);
    calendar->SetHolidays(holidays);
    frame->SetClientSize(calendar->GetBestSize());

    wxBitmap bitmap(calendar->GetClientSize());
    wxMemoryDC dc(bitmap);
    int month = 0;
    for (auto _ : state) {
        calendar->ShowMonth(2024, month + 1, 1);
        calendar->Render(dc);
        month = (month + 1) % 12;
    }
    dc.SelectObject(wxNullBitmap);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();
}
BENCHMARK(ShowLayoutPaint)->Arg(0)->Arg(1)->ArgName("style")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::RunGuiBenchmarks(argc, argv, [] {
        // The product runs in Chinese; names, lunar texts and festivals are
        // measured as shown, with the program's catalogue.
        wxLocale locale;
        if (!locale.Init(wxLANGUAGE_CHINESE_SIMPLIFIED, wxLOCALE_DONT_LOAD_DEFAULT)) {
            fprintf(stderr, "the zh_CN.UTF-8 locale is missing\n");
            return 2;
        }
        wxLocale::AddCatalogLookupPathPrefix(TESSIVAR_CATALOGUES);
        if (!locale.AddCatalog("tessivar")) {
            fprintf(stderr, "the catalogue is missing in %s\n", TESSIVAR_CATALOGUES);
            return 2;
        }
        benchmark::RunSpecifiedBenchmarks();
        return 0;
    });
}
