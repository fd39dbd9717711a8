// Test entry point for programs that create real windows: a wx application
// is started on the display the test runner provides, and every wx assertion
// becomes a test failure instead of a dialog.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include <execinfo.h>
#include <csignal>
#include <unistd.h>

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void FailOnAssert(const wxString& file, int line, const wxString& func,
                  const wxString& cond, const wxString& msg) {
    ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << func
                  << ": " << cond << " " << msg;
}

// A crash, also one after the last test (in the toolkit's clean-up or a
// library's exit handlers), leaves where it happened in the test's output.
void ReportCrash(int signal) {
    static const char heading[] = "\ncrashed; the stack:\n";
    if (write(STDERR_FILENO, heading, sizeof heading - 1) < 0) {
    }
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
    // Loaded now: backtrace() may not load its unwinder inside the handler.
    void* warmUp[1];
    backtrace(warmUp, 1);
    // SIGTRAP: GLib's end of a fatal warning or critical.
    for (int signal : {SIGSEGV, SIGBUS, SIGABRT, SIGTRAP})
        std::signal(signal, ReportCrash);
    testing::InitGoogleTest(&argc, argv);
    testsupport::MakeToolkitWarningsFatal();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        fprintf(stderr, "cannot start the GUI: is DISPLAY set?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    wxSetAssertHandler(FailOnAssert);
    wxInitAllImageHandlers();
    // Log messages go to stderr, never into a modal log window.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    const int rc = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
