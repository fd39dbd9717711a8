// The shared fake controller as the tray tests want it: the balloon composes
// without address lines.
#pragma once

#include "FakeController.h"

class FakeTrayController : public FakeController {
public:
    FakeTrayController() { showLocalIp = showInternetIp = showMac = false; }
};
