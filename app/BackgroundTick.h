// One background tick: fetch the Internet IP address while it is missing,
// and notice that the date has changed. Needs no display; runs on the
// background worker with a copy of what it needs from the main dialog.
#pragma once

#include "core/Clock.h"

#include <wx/datetime.h>
#include <wx/string.h>

#include <functional>

class CIpInfo;

/// The settings and the reference day one tick works from, copied on the GUI
/// thread when its run starts, so the worker shares nothing with the dialog.
struct TickSnapshot {
    bool showLocalIp = true;     ///< setting SHOW_LOCALIP
    bool showInternetIp = true;  ///< setting SHOW_INTERNETIP
    wxString email;              ///< setting EMAIL
    wxDateTime referenceDay;     ///< the day the dialog shows (local date at 00:00)
};

/// The IP information operations the tick uses. CIpInfo answers them through
/// CIpInfoTickSource; tests count them.
class TickIpSource {
public:
    virtual ~TickIpSource() = default;
    /// Whether the machine has a usable local address (reads the adapters
    /// again after a change).
    virtual bool AddressesUsable() = 0;
    /// Whether the Internet IP address is known (forgets it when the local
    /// addresses are not usable).
    virtual bool InternetIPKnown() = 0;
    /// Asks Internet-IP service endpoint `endpoint` for the address, mailing
    /// it to `email` when that is not empty; blocks for the request.
    virtual bool FetchInternetIP(const wxString& email, int endpoint) = 0;
};

/// The program's IP information object as the tick's source.
class CIpInfoTickSource : public TickIpSource {
public:
    explicit CIpInfoTickSource(CIpInfo& info) : info_(info) {}
    bool AddressesUsable() override;
    bool InternetIPKnown() override;
    bool FetchInternetIP(const wxString& email, int endpoint) override;

private:
    CIpInfo& info_;
};

class BackgroundTick {
public:
    /// Called, on the tick's thread, with the new day when the date has changed.
    using DayChanged = std::function<void(const wxDateTime& newDay)>;

    /// A tick over `snapshot` that asks `ip` and reports a new day, as
    /// `clock` has it, to `dayChanged`.
    BackgroundTick(const TickSnapshot& snapshot, TickIpSource& ip, DayChanged dayChanged,
                   const Clock& clock = Clock::System());

    /// CheckInternetAddress, then CheckDayChange.
    void Run();
    /// Fetches the Internet IP address from endpoint 1 when it is shown, not
    /// yet known and (with SHOW_LOCALIP on) the machine has a usable address.
    void CheckInternetAddress();
    /// When today differs from the reference day: takes today as the
    /// reference day and reports it, once.
    void CheckDayChange();

    /// The reference day as the tick left it.
    const wxDateTime& ReferenceDay() const { return snapshot_.referenceDay; }

private:
    TickSnapshot snapshot_;
    TickIpSource& ip_;
    DayChanged dayChanged_;
    const Clock& clock_;
};
