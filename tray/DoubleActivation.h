// Double clicks made of two single activations. A StatusNotifierItem host
// reports each click on the icon as one "Activate"; two of them within the
// desktop's double-click time are the double click, as two presses are on
// an icon of the notification area. Needs no display.
#pragma once

#include <chrono>

class DoubleActivation {
public:
    using Clock = std::chrono::steady_clock;

    explicit DoubleActivation(std::chrono::milliseconds doubleClickTime)
        : doubleClickTime_(doubleClickTime) {}

    /// Whether an activation at `when` completes a double click. The one
    /// after a double click starts a new pair, as a third press does.
    bool IsDouble(Clock::time_point when) {
        const bool isDouble = pending_ && when - first_ <= doubleClickTime_;
        pending_ = !isDouble;
        if (pending_)
            first_ = when;
        return isDouble;
    }

private:
    std::chrono::milliseconds doubleClickTime_;
    bool pending_ = false;
    Clock::time_point first_;
};
