// The system's timedated and login1 as stand-ins on a private bus of the
// test's own, and the SystemControl that talks to them: requests to set the
// clock or power off are recorded, never performed.
#pragma once

#include "platform/SystemControl.h"

#include "SessionBus.h"

#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace timetest {

class SystemStandIn {
public:
    enum class Answers {
        Done,     ///< every request is answered: done
        Refused,  ///< every request is answered with an error
        Held,     ///< requests wait unanswered until AnswerHeld()
    };
    SystemStandIn(const std::string& logPath, Answers answers = Answers::Done);
    ~SystemStandIn();
    SystemStandIn(const SystemStandIn&) = delete;
    SystemStandIn& operator=(const SystemStandIn&) = delete;

    /// Waits (bounded) until the stand-ins own their names on the bus.
    bool WaitReady();
    /// The private bus's address.
    const std::string& Address() const { return bus_.Address(); }
    /// Requests go to the stand-ins through this.
    SystemControl& Control() { return *control_; }
    /// The calls so far, one per line, split at the tabs.
    std::vector<std::vector<std::string>> Calls() const;
    /// Waits (bounded) until `count` calls have come.
    bool WaitForCalls(size_t count) const;
    /// Answers the held requests (done); true once they are answered.
    bool AnswerHeld();

private:
    traytest::PrivateSessionBus bus_;
    std::unique_ptr<SystemControl> control_;
    std::string logPath_;
    pid_t pid_ = -1;
};

}  // namespace timetest
