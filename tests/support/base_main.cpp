// Test entry point for logic that needs no display.
#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

namespace {

void FailOnAssert(const wxString& file, int line, const wxString& func,
                  const wxString& cond, const wxString& msg) {
    ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << func
                  << ": " << cond << " " << msg;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // wxInitializer starts wx without a GUI; if that fails, the program ends with code 2 before
    // any test runs.
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 2;
    wxSetAssertHandler(FailOnAssert);
    // The previous target is deleted, so messages go to stderr only.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    return RUN_ALL_TESTS();
}
