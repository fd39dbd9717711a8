#include "network/HttpGet.h"

#include <wx/sckaddr.h>
#include <wx/socket.h>
#include <wx/uri.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

// The toolkit's wxHTTP bounds only each single wait and reads header lines
// without a size limit, so a server trickling bytes could hold a request (and
// the shut-down waiting for it) for ever. This speaks the same HTTP/1.0 GET
// over the toolkit's socket with one deadline for the whole exchange.

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kPieceSize = 102400;
constexpr size_t kMaxHeadSize = 64 * 1024;

// Time left before `deadline` in the toolkit's (seconds, milliseconds) form.
bool TimeLeft(Clock::time_point deadline, long& seconds, long& milliseconds) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    seconds = static_cast<long>(left / 1000);
    milliseconds = static_cast<long>(left % 1000);
    return true;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (size_t i = 0; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

struct ReplyHead {
    int status = 0;
    long long contentLength = -1;  // -1: body runs to the end of the connection
};

// Status line and headers, without the blank line that ends them.
bool ParseHead(const std::string& head, ReplyHead& parsed) {
    size_t lineStart = 0;
    bool first = true;
    while (lineStart <= head.size()) {
        size_t lineEnd = head.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = head.size();
        std::string line = head.substr(lineStart, lineEnd - lineStart);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lineStart = lineEnd + 1;

        if (first) {
            first = false;
            const size_t blank = line.find(' ');
            if (line.compare(0, 5, "HTTP/") != 0 || blank == std::string::npos) return false;
            parsed.status = std::atoi(line.c_str() + blank + 1);
        } else if (StartsWithNoCase(line, "content-length:")) {
            const char* digits = line.c_str() + 15;
            while (*digits == ' ' || *digits == '\t') ++digits;
            char* end = nullptr;
            const long long value = std::strtoll(digits, &end, 10);
            if (end == digits || value < 0) return false;
            parsed.contentLength = value;
        }
    }
    return true;
}

}  // namespace

bool HttpGet(const wxString& url, wxString& out, const HttpLimits& limits) {
    const Clock::time_point deadline = Clock::now() + limits.timeout;

    wxURI uri;
    unsigned long port = 80;
    if (!uri.Create(url) || uri.GetScheme().CmpNoCase("http") != 0 || uri.GetServer().empty() ||
        (!uri.GetPort().empty() && (!uri.GetPort().ToULong(&port) || port == 0 || port > 65535))) {
        out.clear();
        return false;
    }
    wxString target = uri.GetPath().empty() ? wxString("/") : uri.GetPath();
    if (uri.HasQuery()) target += "?" + uri.GetQuery();
    wxString host = uri.GetServer();
    if (port != 80) host += wxString::Format(":%lu", port);

    wxIPV4address address;
    if (!address.Hostname(uri.GetServer()) || !address.Service(static_cast<unsigned short>(port)))
        return false;

    // Blocking mode: no event dispatching inside the waits, on any thread.
    wxSocketClient socket(wxSOCKET_BLOCK);
    long seconds = 0, milliseconds = 0;
    if (!socket.Connect(address, false)) {
        // Anything but "in progress" (a refused connection, say) is final.
        if (socket.LastError() != wxSOCKET_WOULDBLOCK || !TimeLeft(deadline, seconds, milliseconds) ||
            !socket.WaitOnConnect(seconds, milliseconds) || !socket.IsConnected())
            return false;
    }

    const std::string request = "GET " + std::string(target.utf8_str()) + " HTTP/1.0\r\n"
                                "Host: " + std::string(host.utf8_str()) + "\r\n"
                                "User-Agent: Tessivar\r\n"
                                "Accept: */*\r\n"
                                "Connection: close\r\n\r\n";
    if (!TimeLeft(deadline, seconds, milliseconds)) return false;
    socket.SetTimeout(seconds + 1);
    socket.SetFlags(wxSOCKET_BLOCK | wxSOCKET_WAITALL);
    socket.Write(request.data(), static_cast<wxUint32>(request.size()));
    if (socket.Error() || socket.LastCount() != request.size()) return false;
    socket.SetFlags(wxSOCKET_BLOCK);

    std::string reply;
    std::vector<char> piece(kPieceSize);
    size_t bodyStart = std::string::npos;
    ReplyHead head;
    for (;;) {
        if (!TimeLeft(deadline, seconds, milliseconds) ||
            !socket.WaitForRead(seconds, milliseconds))
            return false;
        socket.Read(piece.data(), static_cast<wxUint32>(piece.size()));
        const size_t got = socket.LastCount();
        if (got == 0) break;  // the server closed the connection
        reply.append(piece.data(), got);

        if (bodyStart == std::string::npos) {
            size_t headEnd = reply.find("\r\n\r\n");
            size_t separator = 4;
            const size_t bareEnd = reply.find("\n\n");
            if (bareEnd < headEnd) {
                headEnd = bareEnd;
                separator = 2;
            }
            if (headEnd == std::string::npos) {
                if (reply.size() > kMaxHeadSize) return false;
                continue;
            }
            if (headEnd > kMaxHeadSize) return false;
            if (!ParseHead(reply.substr(0, headEnd), head) || head.status < 200 ||
                head.status > 299 || head.contentLength > static_cast<long long>(limits.maxBody))
                return false;
            bodyStart = headEnd + separator;
        }
        const size_t bodySize = reply.size() - bodyStart;
        if (head.contentLength >= 0 && bodySize >= static_cast<size_t>(head.contentLength)) break;
        if (bodySize > limits.maxBody) return false;
    }
    if (bodyStart == std::string::npos) return false;

    size_t bodySize = reply.size() - bodyStart;
    if (head.contentLength >= 0 && bodySize > static_cast<size_t>(head.contentLength))
        bodySize = static_cast<size_t>(head.contentLength);
    out += wxString(reply.data() + bodyStart, wxConvISO8859_1, bodySize);
    return true;
}
