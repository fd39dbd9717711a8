// The texts of the tray information balloon: the date, the lunar date, the
// solar term and the addresses the settings ask for. Needs no display.
#pragma once

#include <wx/datetime.h>
#include <wx/string.h>

class CIpInfo;
class PublicHolidays;

/// The address settings (group IP) as they stand when the balloon is composed.
struct BalloonSettings {
    bool showLocalIp = true;
    bool showMac = true;
    bool showInternetIp = true;
    /// Setting SHOW_OTHER_INFO (group CALENDAR): today's festival and 休 or 班.
    bool showOtherInfo = true;
};

/// Where the balloon's address lines come from. CIpInfo answers through
/// CIpInfoBalloonSource; tests count the questions.
class BalloonAddressSource {
public:
    virtual ~BalloonAddressSource() = default;
    /// Whether the local address list is available (it may be read again).
    virtual bool AddressesUsable() = 0;
    /// The addresses of all adapters joined by " || ", each with " | " and its
    /// physical address when `withPhysical`.
    virtual wxString LocalAddressText(bool withPhysical) = 0;
    /// Whether an Internet IP address is known (forgets it when the local
    /// addresses are not usable).
    virtual bool InternetIPKnown() = 0;
    /// The last known Internet IP address.
    virtual wxString InternetIP() = 0;
};

/// The program's IP information object as a balloon address source.
class CIpInfoBalloonSource : public BalloonAddressSource {
public:
    explicit CIpInfoBalloonSource(CIpInfo& info) : info_(info) {}
    bool AddressesUsable() override;
    wxString LocalAddressText(bool withPhysical) override;
    bool InternetIPKnown() override;
    wxString InternetIP() override;

private:
    CIpInfo& info_;
};

/// What the balloon shows: its title line and its body.
struct BalloonTexts {
    wxString title;
    wxString body;
};

/// The balloon's title: the application's display name, " V" and the version.
wxString BalloonTitle(const wxString& displayName);

/// The strftime formats of a locale's date and time texts.
struct LocaleTimeFormats {
    wxString dateTime;  ///< the full date and time, "%c"
    wxString time;      ///< the time, "%X"
    wxString time12;    ///< the time on the 12-hour clock, "%r"

    /// Those of the locale the program runs in.
    static LocaleTimeFormats Current();
};

/// How closely the date line gives the time.
enum class TimeShown {
    ToTheSecond,  ///< the balloon, composed as it appears
    ToTheMinute,  ///< a text kept up to date, such as the tray's tooltip
};

/// The format of the balloon's first line: the locale's full date and time,
/// with the weekday added where they hold none, and without the seconds
/// when the time is shown to the minute.
wxString DateLineFormat(const LocaleTimeFormats& formats, TimeShown shown);

/// The balloon's body for the local time `now`: date and time with the
/// weekday (DateLineFormat in the running locale); the lunar date with its
/// lunar year's cyclic name; the solar term on a term day; today's festival
/// and its 休 or 班 from `holidays` (when the settings show day information);
/// then the local addresses (one adapter a line) and the Internet IP address
/// as `settings` ask. `addresses` is asked only about what the settings show;
/// null leaves the address lines out, as null `holidays` leaves out 休 and 班.
wxString BalloonBody(const wxDateTime& now, const BalloonSettings& settings,
                     BalloonAddressSource* addresses, const PublicHolidays* holidays = nullptr,
                     TimeShown shown = TimeShown::ToTheSecond);
