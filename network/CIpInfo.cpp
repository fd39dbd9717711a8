#include "network/CIpInfo.h"

#include "network/AdapterConfigRunner.h"
#include "network/HttpGet.h"
#include "network/lumatrelwDialog.h"

#include <wx/utils.h>

#include <cstring>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

const char kServicePath[] = "/Brannoc/getip.php";
const char kAddressMarker[] = "<br>Your IP: ";

// Percent-encodes one query value (UTF-8), so that "&", "#", "+" or "=" in
// it cannot end the value or the query. Unreserved characters and "@()" stay.
wxString EncodeQueryValue(const wxString& value) {
    static const char hex[] = "0123456789ABCDEF";
    const wxScopedCharBuffer utf8 = value.utf8_str();
    wxString encoded;
    for (size_t i = 0; i < utf8.length(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(utf8.data()[i]);
        const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                          (byte >= '0' && byte <= '9') ||
                          (byte != 0 && std::strchr("-._~@()", byte) != nullptr);
        if (keep) {
            encoded += static_cast<char>(byte);
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0F];
        }
    }
    return encoded;
}

// The text after the marker up to the next "<br>" (or the end), as an IPv4
// or IPv6 address in its usual written form; false when the reply has no
// marker or the text there is no address. The reply comes from outside: its
// text goes into the balloon and the settings only when it is an address.
bool ExtractAddress(const wxString& reply, wxString& address) {
    const int marker = reply.Find(kAddressMarker);
    if (marker == wxNOT_FOUND) return false;
    const wxString rest = reply.Mid(marker + wxStrlen(kAddressMarker));
    const int end = rest.Find("<br>");
    wxString text = end == wxNOT_FOUND ? rest : rest.Left(end);
    // Line ends and blanks around the address are the page's, not the address's.
    text.Trim(true).Trim(false);
    if (text.empty() || text.length() > INET6_ADDRSTRLEN || !text.IsAscii()) return false;

    const std::string ascii = text.ToStdString();
    unsigned char binary[sizeof(in6_addr)];
    char written[INET6_ADDRSTRLEN] = {};
    for (const int family : {AF_INET, AF_INET6}) {
        if (inet_pton(family, ascii.c_str(), binary) == 1 &&
            inet_ntop(family, binary, written, sizeof written)) {
            address = written;
            return true;
        }
    }
    return false;
}

}  // namespace

CIpInfo::CIpInfo() : configRunner_(std::make_unique<AdapterConfigRunner>(AdapterConfigRunner::SystemConfigurators())) {
    list_.Load();
}

CIpInfo::~CIpInfo() = default;

void CIpInfo::Refresh() {
    std::lock_guard<std::mutex> lock(mutex_);
    RefreshLocked();
}

void CIpInfo::RefreshLocked() {
    list_.Clear();
    list_.Load();
}

bool CIpInfo::GetLocalIP(size_t n, wxString& text) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return GetLocalIPLocked(n, text);
}

bool CIpInfo::GetLocalIPLocked(size_t n, wxString& text) const {
    const AdapterInfo* adapter = list_.Item(n);
    if (!adapter) return false;
    text = adapter->address == "0.0.0.0" ? wxString() : adapter->address;
    return true;
}

bool CIpInfo::AddressesUsable() {
    std::lock_guard<std::mutex> lock(mutex_);
    return AddressesUsableLocked();
}

bool CIpInfo::AddressesUsableLocked() {
    if (list_.CheckChange() != 0) {
        RefreshLocked();
        // Whoever sees the change first, the Internet address known so far
        // belongs to the old network.
        ForgetInternetIPLocked();
        return false;
    }
    wxString text;
    for (size_t n = 0; GetLocalIPLocked(n, text); ++n)
        if (!text.empty()) return true;
    return false;
}

wxString CIpInfo::GetLocalIPText(bool allAdapters, bool withPhysical) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return LocalIPTextLocked(allAdapters, withPhysical);
}

wxString CIpInfo::LocalIPTextLocked(bool allAdapters, bool withPhysical) const {
    wxString result;
    for (const AdapterInfo& adapter : list_.Adapters()) {
        if (adapter.address == "0.0.0.0") continue;
        if (!result.empty()) result += " || ";
        result += adapter.address;
        if (withPhysical) result += " | " + adapter.physicalAddress;
        if (!allAdapters) break;
    }
    return result;
}

std::vector<AdapterInfo> CIpInfo::GetAdapters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_.Adapters();
}

void CIpInfo::OpenProfileDialog() {
    lumatrelwDialog dialog(nullptr, GetAdapters(), *configRunner_);
    lumatrelwDialog* const outer = profileDialog_;
    profileDialog_ = &dialog;
    dialog.ShowModal();
    profileDialog_ = outer;
}

void CIpInfo::WatchAddressChanges(std::function<void()> changed) {
    addressesChanged_ = std::move(changed);
    watch_ = std::make_unique<platform::AddressChangeWatch>([this] { OnAddressesChanged(); });
}

void CIpInfo::OnAddressesChanged() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list's own notice of this change is taken here: whoever looks
        // next judges the new adapters. The worker may have taken it first,
        // and then already forgot the Internet address and read them again.
        if (list_.CheckChange() == 1) ForgetInternetIPLocked();
        RefreshLocked();
    }
    if (profileDialog_) profileDialog_->SetAdapters(GetAdapters());
    if (addressesChanged_) addressesChanged_();
}

void CIpInfo::SetEndpoint(int number, const wxString& schemeAndHost) {
    if (number != 1 && number != 2) return;
    std::lock_guard<std::mutex> lock(mutex_);
    endpoints_[number - 1] = schemeAndHost;
}

wxString CIpInfo::GetEndpoint(int number) const {
    if (number != 1 && number != 2) return wxString();
    std::lock_guard<std::mutex> lock(mutex_);
    return endpoints_[number - 1];
}

bool CIpInfo::FetchInternetIP(const wxString& email, int endpoint) {
    wxString url;
    wxString localAddresses;
    unsigned long forgottenAtStart;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        internetIP_.clear();
        forgottenAtStart = forgotten_;
        if (endpoint == 1 || endpoint == 2) url = endpoints_[endpoint - 1];
        if (url.empty()) return false;
        if (!email.empty()) localAddresses = LocalIPTextLocked(true, false);
    }
    // The settings may hold "http://host/"; the path brings its own slash.
    while (url.EndsWith("/")) url.RemoveLast();
    url += kServicePath;
    if (!email.empty()) {
        url += "?email=" + EncodeQueryValue(email) + "&other=" +
               EncodeQueryValue(wxGetHostName() + " ( " + localAddresses + " )");
    }

    wxString reply;
    wxString address;
    if (!HttpGet(url, reply, HttpLimits(), &cancel_) || !ExtractAddress(reply, address)) return false;

    std::lock_guard<std::mutex> lock(mutex_);
    if (forgotten_ != forgottenAtStart || cancel_.IsCancelled()) return false;
    internetIP_ = address;
    return true;
}

void CIpInfo::AbandonRequests() {
    cancel_.Cancel();
}

bool CIpInfo::InternetIPKnown() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (AddressesUsableLocked()) return !internetIP_.empty();
    ForgetInternetIPLocked();
    return false;
}

void CIpInfo::ForgetInternetIPLocked() {
    internetIP_.clear();
    ++forgotten_;
}

wxString CIpInfo::GetInternetIP() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return internetIP_;
}
