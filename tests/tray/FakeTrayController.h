// A main controller that records what the tray asks of it (the settings and
// IP information come from the balloon tests' fake).
#pragma once

#include "BalloonFakeController.h"

#include <string>
#include <vector>

class FakeTrayController : public BalloonFakeController {
public:
    FakeTrayController() {
        // The balloon composes without address lines.
        showLocalIp = showInternetIp = showMac = false;
    }

    void ShowMainWindows(bool atStartup) override {
        calls.push_back(atStartup ? "ShowMainWindows(true)" : "ShowMainWindows(false)");
    }
    void BringAllToFront() override { calls.push_back("BringAllToFront"); }
    void RaiseAllNotes() override { calls.push_back("RaiseAllNotes"); }
    void NewNote() override { calls.push_back("NewNote"); }
    void OnCommand(int id) override {
        calls.push_back("OnCommand");
        commands.push_back(id);
    }
    void ShowAbout() override { calls.push_back("ShowAbout"); }

    /// How many times `call` was recorded.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls)
            n += c == call;
        return n;
    }

    std::vector<std::string> calls;
    std::vector<int> commands;
};
