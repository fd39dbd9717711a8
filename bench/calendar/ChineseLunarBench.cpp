// One date conversion with the texts that the calendar and the balloon show.
#include "calendar/ChineseLunar.h"
#include "calendar/Festivals.h"

#include <benchmark/benchmark.h>

namespace {

// Walks the days of 2024 so that the conversion sees every month, the new
// year and the term days rather than one cached path.
struct DayCursor {
    int month = 1;
    int day = 1;
    void Next() {
        if (++day > ChineseLunar::GetDayOfYear(2024, month, 0)) {
            day = 1;
            month = month % 12 + 1;
        }
    }
};

// What the month control does for every cell: convert, then the term name
// or the cell text.
void BM_ConvertWithCellText(benchmark::State& state) {
    ChineseLunar lunar;
    DayCursor cursor;
    for (auto _ : state) {
        lunar.SetSolarDate(2024, cursor.month, cursor.day, 1);
        std::string text = lunar.GetSolarTermText();
        if (text.empty()) text = lunar.GetLunarText(1);
        benchmark::DoNotOptimize(text);
        cursor.Next();
    }
}
BENCHMARK(BM_ConvertWithCellText);

// The same with "Show info": the festival first, then the term or the cell text.
void BM_ConvertWithDayInformation(benchmark::State& state) {
    ChineseLunar lunar;
    DayCursor cursor;
    for (auto _ : state) {
        lunar.SetSolarDate(2024, cursor.month, cursor.day, 1);
        const char* festival = Festivals::NameOf(lunar);
        std::string text = festival ? festival : lunar.GetSolarTermText();
        if (text.empty()) text = lunar.GetLunarText(1);
        benchmark::DoNotOptimize(text);
        cursor.Next();
    }
}
BENCHMARK(BM_ConvertWithDayInformation);

// What the balloon asks for: month and day, the stem-branch year, the term.
void BM_ConvertWithBalloonTexts(benchmark::State& state) {
    ChineseLunar lunar;
    DayCursor cursor;
    for (auto _ : state) {
        lunar.SetSolarDate(2024, cursor.month, cursor.day, 1);
        std::string date = lunar.GetLunarText(0);
        std::string year = lunar.GetGanZhiYearText();
        std::string term = lunar.GetSolarTermText();
        benchmark::DoNotOptimize(date);
        benchmark::DoNotOptimize(year);
        benchmark::DoNotOptimize(term);
        cursor.Next();
    }
}
BENCHMARK(BM_ConvertWithBalloonTexts);

// The far end of the table, where the year walk is longest.
void BM_ConvertLastYearWithCellText(benchmark::State& state) {
    ChineseLunar lunar;
    for (auto _ : state) {
        lunar.SetSolarDate(2100, 12, 31, 1);
        std::string text = lunar.GetSolarTermText();
        if (text.empty()) text = lunar.GetLunarText(1);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_ConvertLastYearWithCellText);

}  // namespace
