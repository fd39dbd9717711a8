#include "tray/BalloonText.h"

#include "core/ResourceArchive.h"
#include "calendar/ChineseLunar.h"
#include "calendar/Festivals.h"
#include "calendar/PublicHolidays.h"
#include "network/CIpInfo.h"

#include <wx/intl.h>

#include <string>

namespace {

const char kVersion[] = "1.0.5.32";

wxString FromGbk(const std::string& bytes) {
    return TextFromGbk(bytes.data(), bytes.size());
}

}  // namespace

bool CIpInfoBalloonSource::AddressesUsable() { return info_.AddressesUsable(); }

wxString CIpInfoBalloonSource::LocalAddressText(bool withPhysical) {
    return info_.GetLocalIPText(true, withPhysical);
}

bool CIpInfoBalloonSource::InternetIPKnown() { return info_.InternetIPKnown(); }

wxString CIpInfoBalloonSource::InternetIP() { return info_.GetInternetIP(); }

wxString BalloonTitle(const wxString& displayName) {
    return displayName + " V" + kVersion;
}

wxString BalloonBody(const wxDateTime& now, const BalloonSettings& settings,
                     BalloonAddressSource* addresses, const PublicHolidays* holidays) {
    wxString body = now.Format("%c") + " " + now.Format("%A");

    // The year text names the lunar year, which changes at the lunar new year.
    const ChineseLunar lunar(now.GetYear(), now.GetMonth() + 1, now.GetDay(), 1);
    body += _("\nLundar Calendar ") + FromGbk(lunar.GetLunarText(0)) + " " +
            FromGbk(lunar.GetGanZhiYearText());
    const std::string term = lunar.GetSolarTermText();
    if (!term.empty()) body += "\n" + FromGbk(term);

    // Today's festival and the day's mark, as the calendar shows them.
    if (settings.showOtherInfo) {
        wxString day;
        if (const char* festival = Festivals::NameOf(lunar)) day = wxGetTranslation(festival);
        const PublicHolidays::Mark mark =
            holidays ? holidays->MarkOf(lunar.solarYear, lunar.solarMonth, lunar.solarDay) : PublicHolidays::Mark::None;
        if (mark != PublicHolidays::Mark::None) day << (day.empty() ? "" : " ") << PublicHolidays::MarkText(mark);
        if (!day.empty()) body += "\n" + day;
    }

    if (!addresses) return body;

    // Each question is asked only when its line is wanted: InternetIPKnown
    // and AddressesUsable may forget the known address or read the adapters again.
    if (settings.showLocalIp && addresses->AddressesUsable()) {
        wxString local = addresses->LocalAddressText(settings.showMac);
        local.Replace(" || ", "\n");
        local.Trim(true);
        // The list can change between the two questions; no empty line then.
        if (!local.empty()) body += "\n" + local;
    }
    if (settings.showInternetIp && addresses->InternetIPKnown()) {
        const wxString internetIp = addresses->InternetIP();
        if (!internetIp.empty()) body += "\n" + _("Internet IP:") + internetIp;
    }
    return body;
}
