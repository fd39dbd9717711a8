// Setting the computer's clock and powering it off: requests to the
// desktop's system services (timedated, login1) over D-Bus, which ask the
// user through polkit where the system's policy wants it. The services are
// reached through this object so that tests can put stand-ins on a private
// bus in their place and see the requests without their being performed.
//
// A request never waits: it returns at once and its outcome follows from the
// event loop, however long the service (or the user at polkit's password
// prompt) takes.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class SystemControl {
public:
    /// What became of a request: done, or the reason it was not, for the user.
    struct Outcome {
        bool done = false;
        wxString reason;
    };
    /// Receives a request's outcome on the thread that made the request,
    /// from its event loop, never from inside the call that made it.
    using Reply = std::function<void(const Outcome&)>;

    /// A request on its way. Destroying it abandons the request: its reply
    /// is never given, whatever the service goes on to do with the call.
    class Request {
    public:
        virtual ~Request() = default;
    };

    virtual ~SystemControl() = default;

    /// Asks for the wall clock to be set to `utcMicroseconds` since 1970.
    /// timedated refuses while automatic time synchronisation is on; that is
    /// a failure too.
    virtual std::unique_ptr<Request> SetClock(int64_t utcMicroseconds, Reply reply) = 0;
    /// Asks for the computer to be powered off, as the session's own
    /// shutdown would.
    virtual std::unique_ptr<Request> PowerOff(Reply reply) = 0;

    /// The services of the system bus. Only where timedated cannot be
    /// reached at all, a process that already holds CAP_SYS_TIME sets the
    /// clock itself.
    static SystemControl& Desktop();
};

/// The services on the message bus at `address` (a D-Bus address such as a
/// test's private bus); never touches the clock itself.
std::unique_ptr<SystemControl> SystemControlOnBus(const std::string& address);
