// The texts and numbers of the "Internet time" page: the time texts, the
// offset taken from an SNTP result, the difference text and the wait count
// of an outstanding request.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

#include <cstdint>

namespace internettime {

/// How long a request may stay unanswered before the wait is given up.
constexpr int64_t kRequestWaitMillis = 20000;

/// A point in time as the page shows it, in local time: "2024-05-01 08:30:05".
wxString TimeText(const wxDateTime& when);

/// The offset of an SNTP result text (seconds, "%f"), rounded to whole
/// milliseconds half away from zero; 0 when the text is not a number.
int64_t OffsetMillis(const wxString& secondsText);

/// The size of an offset as seconds with exactly three decimals, without
/// its sign: 1250 ms gives "1.250", -50 ms gives "0.050".
wxString DiffText(int64_t offsetMillis);

/// Milliseconds left to wait for a request started at `startMillis` when
/// the clock reads `nowMillis` (both UTC milliseconds since 1970, whole
/// seconds); 0 or less means the wait is over.
int64_t WaitMillisLeft(int64_t startMillis, int64_t nowMillis);

/// `when` cut to its whole second.
wxDateTime WholeSecond(const wxDateTime& when);

}  // namespace internettime
