/*
 * Provides the computer's clock as one shared instance that reads the local time to the
 * millisecond.
 */
#include "core/Clock.h"

namespace {

class SystemClock : public Clock {
public:
    wxDateTime Now() const override { return wxDateTime::UNow(); }
};

}  // namespace

const Clock& Clock::System() {
    static const SystemClock clock;
    return clock;
}
