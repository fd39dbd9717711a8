/*
 * Hosts benchmarks in a minimal wx application: the benchmark library takes its flags out of argv
 * first, then wx starts on the display, the benchmarks or `run` execute, and the benchmark library
 * and wx shut down in that order.
 */
#include "GuiBench.h"

#include <benchmark/benchmark.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstdio>

namespace benchsupport {
namespace {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

}  // namespace

int RunGuiBenchmarks(int argc, char** argv, const std::function<int()>& run) {
    benchmark::Initialize(&argc, argv);
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the GUI: is DISPLAY set?\n");
        return 2;
    }
    // wxEntryStart only initialises wx, so OnInit has to be called here by hand.
    wxTheApp->CallOnInit();
    int rc = 0;
    if (run)
        rc = run();
    else
        benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}

}  // namespace benchsupport
