// Setting the computer's clock and powering it off: requests to the
// desktop's system services (timedated, login1) over D-Bus, which ask the
// user through polkit where the system's policy wants it. The services are
// reached through this object so that tests can put stand-ins on a private
// bus in their place and see the requests without their being performed.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <string>

class SystemControl {
public:
    /// What became of a request: done, or the reason it was not, for the user.
    struct Outcome {
        bool done = false;
        wxString reason;
    };

    virtual ~SystemControl() = default;

    /// Sets the wall clock to `utcMicroseconds` since 1970. timedated refuses
    /// while automatic time synchronisation is on; that is a failure too.
    virtual Outcome SetClock(int64_t utcMicroseconds) = 0;
    /// Powers the computer off, as the session's own shutdown would.
    virtual Outcome PowerOff() = 0;

    /// The services of the system bus. Only where timedated cannot be
    /// reached at all, a process that already holds CAP_SYS_TIME sets the
    /// clock itself.
    static SystemControl& Desktop();
};

/// The services on the message bus at `address` (a D-Bus address such as a
/// test's private bus); never touches the clock itself.
std::unique_ptr<SystemControl> SystemControlOnBus(const std::string& address);
