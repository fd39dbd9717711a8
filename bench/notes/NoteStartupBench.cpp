// Start-up and exit of the note store with many notes: ShowAllNotes over a
// database of N rows until every note window is on the screen, and the
// store's destruction, in which every window saves itself. Needs a display:
// run it with the target run_notes_startup_bench.
#include "notes/NoteDatabase.h"
#include "notes/NoteManager.h"
#include "notes/SimpleNoteDlg.h"

#include "FakeController.h"
#include "GuiBench.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

// The note appearance the benchmark has always measured: opaque, black text.
class QuietController : public FakeController {
public:
    QuietController() {
        noteFg = *wxBLACK;
        noteOpacity = 255;
        calendarShown = false;
    }
};

void Pump() {
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        while (loop->Pending()) loop->Dispatch();
    else
        wxTheApp->Yield(true);
}

bool AllMapped(const NoteManager& store) {
    for (SimpleNoteDlg* note : store.Notes())
        if (!gtk_widget_get_mapped(note->GetHandle())) return false;
    return true;
}

// A database of `count` notes spread over the screen, with some text each.
wxString MakeDatabase(int count) {
    const wxString path = wxFileName::CreateTempFileName("tessivar-bench") + ".db";
    NoteDatabase db(path);
    db.Create("first");
    for (int i = 1; i < count; ++i) {
        const std::optional<NoteIndex> index = db.Insert(200, 160, wxString::Format("note %d: milk; bread; 'tea'", i));
        db.UpdatePosition(*index, 20 + (i % 20) * 50, 20 + (i / 20) * 60);
    }
    return path;
}

void ShowAllNotes(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const wxString path = MakeDatabase(count);
    QuietController controller;
    for (auto _ : state) {
        auto store = std::make_unique<NoteManager>(controller, path);
        store->ShowAllNotes();
        while (!AllMapped(*store)) {
            Pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        state.PauseTiming();
        store.reset();
        Pump();
        state.ResumeTiming();
    }
    wxRemoveFile(path);
}
BENCHMARK(ShowAllNotes)->Arg(200)->ArgName("notes")->Unit(benchmark::kMillisecond)->Iterations(5);

void SaveAllOnExit(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const wxString path = MakeDatabase(count);
    QuietController controller;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<NoteManager>(controller, path);
        store->ShowAllNotes();
        while (!AllMapped(*store)) Pump();
        state.ResumeTiming();
        store.reset();
    }
    wxRemoveFile(path);
}
BENCHMARK(SaveAllOnExit)->Arg(200)->ArgName("notes")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return benchsupport::RunGuiBenchmarks(argc, argv); }
