// The main dialog as the tool windows see it, for tests that check pinning
// as the window manager and the X server see it: every request is recorded
// as FakeController does, and pinning goes to the real platform layer.
// Users link tessivar_platform.
#pragma once

#include "FakeController.h"
#include "platform/DesktopPin.h"

class PinningController : public FakeController {
public:
    bool PinToDesktop(wxTopLevelWindow* window, bool pin, int alpha) override {
        FakeController::PinToDesktop(window, pin, alpha);
        return ::PinToDesktop(window, pin, alpha);
    }
};
