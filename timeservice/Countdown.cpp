/*
 * Stateless arithmetic for the countdown page: field texts become numbers, the numbers a
 * millisecond total, and the total is checked, split back into fields, stepped down and formatted.
 */
#include "timeservice/Countdown.h"

#include <wx/datetime.h>

#include <cwchar>

namespace countdown {

long FieldValue(const wxString& text) {
    // Like the C library's strtol: leading blanks, an optional sign, digits.
    return std::wcstol(text.wc_str(), nullptr, 10);
}

int64_t TotalMillis(const Fields& fields) {
    // Hours are widened to int64_t before multiplying, so 1, 2 and 3 give ((1*60+2)*60+3)*1000 =
    // 3,723,000 without 32-bit overflow.
    return ((int64_t(fields.hours) * 60 + fields.minutes) * 60 + fields.seconds) * 1000;
}

bool WithinLimit(int64_t totalMillis) {
    return totalMillis <= kLongestMillis;
}

bool FitFields(const Fields& fields) {
    for (long value : {fields.hours, fields.minutes, fields.seconds})
        if (value > 99 || value < -9)
            return false;
    return true;
}

bool NeedsNormalising(const Fields& fields, bool toggle) {
    return toggle || fields.seconds > 60 || fields.minutes > 60 || fields.hours > 24;
}

Fields Normalised(int64_t totalMillis) {
    const int64_t seconds = totalMillis / 1000;
    Fields out;
    out.hours = static_cast<long>(seconds / 3600);
    out.minutes = static_cast<long>((seconds / 60) % 60);
    out.seconds = static_cast<long>(seconds % 60);
    return out;
}

bool RunOut(int64_t remainingMillis) {
    // Division truncates toward zero: 999 ms gives 0 and runs out, while a total that starts
    // negative only moves further below zero.
    return remainingMillis / 1000 == 0;
}

wxString SpanText(int64_t millis) {
    return wxTimeSpan::Milliseconds(millis).Format("%H:%M:%S");
}

}  // namespace countdown
