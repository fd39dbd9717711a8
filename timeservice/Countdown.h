// The countdown's arithmetic: the hour, minute and second fields as the
// user typed them, the total they make, their normalised form, the ticks
// and the text the display shows.
#pragma once

#include <wx/string.h>

#include <cstdint>

namespace countdown {

/// The leading decimal number of a field, sign accepted; 0 when there is none.
long FieldValue(const wxString& text);

/// The three fields as numbers.
struct Fields {
    long hours = 0;
    long minutes = 0;
    long seconds = 0;
};

/// The fields' total in milliseconds (negative fields count negatively).
int64_t TotalMillis(const Fields& fields);

/// The longest countdown, 99:59:59: two digits of hours are all that the
/// hour field and the display hold.
constexpr int64_t kLongestMillis = ((99 * 60 + 59) * 60 + 59) * 1000;

/// Whether a countdown of `totalMillis` can run: no longer than the longest.
bool WithinLimit(int64_t totalMillis);

/// Whether every field's plain decimal text fits the two characters of its
/// box (a longer text would leave the box empty).
bool FitFields(const Fields& fields);

/// Whether Start rewrites the fields: always while the toggle is set,
/// otherwise when a field is past its range (seconds or minutes above 60,
/// hours above 24; 60, 60 and 24 themselves stay as typed).
bool NeedsNormalising(const Fields& fields, bool toggle);

/// The total split again into hours, minutes below 60 and seconds below 60
/// (signs follow the total).
Fields Normalised(int64_t totalMillis);

/// The countdown's one-second step.
constexpr int64_t kTickMillis = 1000;

/// Whether the countdown has run out: fewer than one whole second is left
/// (a negative countdown never runs out).
bool RunOut(int64_t remainingMillis);

/// The display's text: "%H:%M:%S" of a time span, hours not wrapped at 24,
/// a minus sign in front of a negative span.
wxString SpanText(int64_t millis);

}  // namespace countdown
