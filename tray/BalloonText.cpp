#include "tray/BalloonText.h"

#include "core/ResourceArchive.h"
#include "calendar/ChineseLunar.h"
#include "calendar/Festivals.h"
#include "calendar/PublicHolidays.h"
#include "network/CIpInfo.h"

#include <wx/intl.h>

#include <langinfo.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kVersion[] = "1.0.5.32";

wxString FromGbk(const std::string& bytes) {
    return TextFromGbk(bytes.data(), bytes.size());
}

// A piece of a strftime format: a conversion such as "%-d" or "%OS", or the
// plain text between them (conversion 0).
struct FormatPiece {
    wxString text;
    wxUniChar conversion;
};

std::vector<FormatPiece> SplitFormat(const wxString& format) {
    std::vector<FormatPiece> pieces;
    const wxString flags = "_-0^#";
    for (size_t i = 0; i < format.length();) {
        if (format[i] == '%') {
            size_t end = i + 1;
            while (end < format.length() && flags.Find(format[end]) != wxNOT_FOUND) ++end;
            while (end < format.length() && wxIsdigit(format[end])) ++end;
            if (end < format.length() && (format[end] == 'E' || format[end] == 'O')) ++end;
            if (end < format.length()) {
                pieces.push_back({format.Mid(i, end + 1 - i), format[end]});
                i = end + 1;
                continue;
            }
        }
        if (pieces.empty() || pieces.back().conversion != 0) pieces.push_back({wxString(), 0});
        pieces.back().text += format[i++];
    }
    return pieces;
}

// The pieces of `format` with the time conversions that stand for others
// ("%X", "%r", "%T") replaced by what they stand for.
std::vector<FormatPiece> ExpandFormat(const wxString& format, const LocaleTimeFormats& formats,
                                      int depth = 0) {
    std::vector<FormatPiece> pieces;
    for (const FormatPiece& piece : SplitFormat(format)) {
        wxString expansion;
        if (piece.conversion == 'X')
            expansion = formats.time;
        else if (piece.conversion == 'r')
            expansion = formats.time12;
        else if (piece.conversion == 'T')
            expansion = "%H:%M:%S";
        // A locale's "%X" may be given as "%r" and the like, never deeper.
        if (expansion.empty() || depth > 2) {
            pieces.push_back(piece);
            continue;
        }
        for (const FormatPiece& inner : ExpandFormat(expansion, formats, depth + 1))
            pieces.push_back(inner);
    }
    return pieces;
}

// Takes the seconds out, with the separator before them (":" or ".") or,
// where there is none, the unit after them ("秒").
void DropSeconds(std::vector<FormatPiece>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].conversion != 'S') continue;
        wxString* before = i > 0 && pieces[i - 1].conversion == 0 ? &pieces[i - 1].text : nullptr;
        wxString* after =
            i + 1 < pieces.size() && pieces[i + 1].conversion == 0 ? &pieces[i + 1].text : nullptr;
        if (before && (before->EndsWith(":") || before->EndsWith(".")))
            before->RemoveLast();
        else if (after)
            after->Remove(0, std::min(after->length(), after->find_first_of(" \t")));
        pieces.erase(pieces.begin() + i);
        --i;
    }
}

wxString LangInfo(nl_item item) {
    return wxString(nl_langinfo(item), wxConvLibc);
}

}  // namespace

LocaleTimeFormats LocaleTimeFormats::Current() {
    return {LangInfo(D_T_FMT), LangInfo(T_FMT), LangInfo(T_FMT_AMPM)};
}

wxString DateLineFormat(const LocaleTimeFormats& formats, TimeShown shown) {
    std::vector<FormatPiece> pieces = ExpandFormat(formats.dateTime, formats);
    if (shown == TimeShown::ToTheMinute) DropSeconds(pieces);
    wxString format;
    bool weekday = false;
    for (const FormatPiece& piece : pieces) {
        format += piece.text;
        weekday = weekday || piece.conversion == 'A' || piece.conversion == 'a';
    }
    // Many locales name the weekday in their full date already (zh_CN: "星期二").
    if (!weekday) format += " %A";
    return format;
}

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
                     BalloonAddressSource* addresses, const PublicHolidays* holidays,
                     TimeShown shown) {
    wxString body = now.Format(DateLineFormat(LocaleTimeFormats::Current(), shown));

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
