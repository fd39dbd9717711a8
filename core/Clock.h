// The current time as the tools see it: the computer's clock, or a clock a
// test sets, so that what a window shows at a given moment can be checked.
#pragma once

#include <wx/datetime.h>

class Clock {
public:
    virtual ~Clock() = default;

    /// The current local time, to the millisecond.
    virtual wxDateTime Now() const = 0;

    /// Today's local date at 00:00.
    wxDateTime Today() const { return Now().GetDateOnly(); }

    /// The computer's own clock.
    static const Clock& System();
};
