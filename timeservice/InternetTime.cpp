/*
 * Stateless helpers for the Internet time page that turn wxDateTime values and SNTP offset text
 * into the page's strings and millisecond numbers.
 */
#include "timeservice/InternetTime.h"

#include <cmath>
#include <cstdlib>

namespace internettime {

wxString TimeText(const wxDateTime& when) {
    return when.Format("%Y-%m-%d %H:%M:%S");
}

int64_t OffsetMillis(const wxString& secondsText) {
    double seconds = 0;
    if (!secondsText.ToCDouble(&seconds) || !std::isfinite(seconds))
        return 0;
    // Rounding the size, then restoring the sign, gives half away from zero: -1.2345 s becomes
    // 1234.5 + 0.5, floor 1235, then -1235.
    const double millis = std::floor(std::fabs(seconds) * 1000 + 0.5);
    return static_cast<int64_t>(seconds < 0 ? -millis : millis);
}

wxString DiffText(int64_t offsetMillis) {
    // Negating in uint64_t keeps INT64_MIN's size representable, since 0 - 2^63 wraps to 2^63.
    const uint64_t size = offsetMillis < 0 ? uint64_t(0) - uint64_t(offsetMillis) : offsetMillis;
    return wxString::Format("%llu.%03llu", static_cast<unsigned long long>(size / 1000),
                            static_cast<unsigned long long>(size % 1000));
}

int64_t WaitMillisLeft(int64_t startMillis, int64_t nowMillis) {
    return startMillis + kRequestWaitMillis - nowMillis;
}

wxDateTime WholeSecond(const wxDateTime& when) {
    wxDateTime out = when;
    out.SetMillisecond(0);
    return out;
}

}  // namespace internettime
