/*
 * Adapts CIpInfo to the tick's IP interface and runs one tick: an Internet-IP fetch only when one
 * is needed, then a date check. The check compares against the reference day the tick keeps in its
 * own snapshot copy and updates, so each new day is reported once per tick object.
 */
#include "app/BackgroundTick.h"

#include "network/CIpInfo.h"

#include <utility>

namespace {

// All callers use the first endpoint of the Internet-IP service.
constexpr int kEndpoint = 1;

}  // namespace

bool CIpInfoTickSource::AddressesUsable() { return info_.AddressesUsable(); }

bool CIpInfoTickSource::InternetIPKnown() { return info_.InternetIPKnown(); }

bool CIpInfoTickSource::FetchInternetIP(const wxString& email, int endpoint) {
    return info_.FetchInternetIP(email, endpoint);
}

BackgroundTick::BackgroundTick(const TickSnapshot& snapshot, TickIpSource& ip,
                               DayChanged dayChanged, const Clock& clock)
    : snapshot_(snapshot), ip_(ip), dayChanged_(std::move(dayChanged)), clock_(clock) {
    // A deep copy: the worker must not share string data with the GUI thread.
    snapshot_.email = snapshot.email.Clone();
}

void BackgroundTick::Run() {
    CheckInternetAddress();
    CheckDayChange();
}

void BackgroundTick::CheckInternetAddress() {
    // The && short-circuits, so with the local IP hidden the adapters are not asked at all.
    if (snapshot_.showLocalIp && !ip_.AddressesUsable()) return;
    if (!snapshot_.showInternetIp) return;
    if (ip_.InternetIPKnown()) return;
    ip_.FetchInternetIP(snapshot_.email, kEndpoint);
}

void BackgroundTick::CheckDayChange() {
    const wxDateTime today = clock_.Today();
    // An invalid reference day counts as a change, so today is then reported.
    if (snapshot_.referenceDay.IsValid() && today.IsSameDate(snapshot_.referenceDay)) return;
    snapshot_.referenceDay = today;
    if (dayChanged_) dayChanged_(today);
}
