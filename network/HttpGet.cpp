#include "network/HttpGet.h"

#include <wx/uri.h>

#include <gio/gio.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

// The toolkit's wxHTTP bounds only each single wait, reads header lines
// without a size limit and looks names up and connects without any limit at
// all, so a server trickling bytes or a listener that never accepts could
// hold a request (and the shut-down waiting for it) for minutes. This speaks
// the same HTTP/1.0 GET over GIO's sockets, whose name lookup, connect and
// waits all give up when a cancellable is cancelled: one deadline for the
// whole exchange cancels it, and so does HttpCancel.

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kPieceSize = 102400;
constexpr size_t kMaxHeadSize = 64 * 1024;

// Microseconds left before `deadline`; 0 once it has passed.
gint64 MicrosecondsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<gint64>(left) : 0;
}

// Everything one request holds, released however it ends.
struct Exchange {
    GCancellable* cancellable = g_cancellable_new();  // the deadline or HttpCancel
    GCancellable* abandon = nullptr;
    gulong abandonHandler = 0;
    GSocketClient* client = nullptr;
    GSocketConnection* connection = nullptr;

    ~Exchange() {
        if (abandon) g_cancellable_disconnect(abandon, abandonHandler);
        if (connection) {
            g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
            g_object_unref(connection);
        }
        if (client) g_object_unref(client);
        g_object_unref(cancellable);
    }
};

void CancelRequest(GCancellable*, gpointer request) {
    g_cancellable_cancel(G_CANCELLABLE(request));
}

gboolean CancelAtDeadline(gpointer request) {
    g_cancellable_cancel(G_CANCELLABLE(request));
    return G_SOURCE_REMOVE;
}

struct Connecting {
    GSocketConnection* connection = nullptr;
    bool done = false;
};

void OnConnected(GObject* client, GAsyncResult* result, gpointer data) {
    auto* connecting = static_cast<Connecting*>(data);
    connecting->connection =
        g_socket_client_connect_finish(G_SOCKET_CLIENT(client), result, nullptr);
    connecting->done = true;
}

// Looks the host up and connects, both given up at the deadline: the
// asynchronous connect runs in a main context of this thread's own, beside a
// timeout that cancels it.
GSocketConnection* Connect(Exchange& exchange, const wxString& host, guint16 port,
                           Clock::time_point deadline) {
    const gint64 left = MicrosecondsLeft(deadline);
    if (left == 0) return nullptr;
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);

    exchange.client = g_socket_client_new();
    // As the toolkit's sockets did: straight to the server.
    g_socket_client_set_enable_proxy(exchange.client, FALSE);
    GSocketConnectable* address = g_network_address_new(host.utf8_str().data(), port);
    Connecting connecting;
    g_socket_client_connect_async(exchange.client, address, exchange.cancellable, OnConnected,
                                  &connecting);
    g_object_unref(address);

    GSource* timeout = g_timeout_source_new(static_cast<guint>((left + 999) / 1000));
    g_source_set_callback(timeout, CancelAtDeadline, exchange.cancellable, nullptr);
    g_source_attach(timeout, context);
    while (!connecting.done) g_main_context_iteration(context, TRUE);
    g_source_destroy(timeout);
    g_source_unref(timeout);

    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return connecting.connection;
}

// Waits until the socket is ready for `condition`, until the deadline at most.
bool WaitFor(GSocket* socket, GIOCondition condition, Exchange& exchange,
             Clock::time_point deadline) {
    const gint64 left = MicrosecondsLeft(deadline);
    return left > 0 &&
           g_socket_condition_timed_wait(socket, condition, left, exchange.cancellable, nullptr);
}

bool SendAll(GSocket* socket, const std::string& bytes, Exchange& exchange,
             Clock::time_point deadline) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        if (!WaitFor(socket, G_IO_OUT, exchange, deadline)) return false;
        GError* error = nullptr;
        const gssize n = g_socket_send(socket, bytes.data() + sent, bytes.size() - sent,
                                       exchange.cancellable, &error);
        if (n < 0) {
            const bool again = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
            g_error_free(error);
            if (!again) return false;
            continue;
        }
        sent += static_cast<size_t>(n);
    }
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

HttpCancel::HttpCancel() : cancellable_(g_cancellable_new()) {}

HttpCancel::~HttpCancel() {
    g_object_unref(cancellable_);
}

void HttpCancel::Cancel() {
    g_cancellable_cancel(cancellable_);
}

bool HttpCancel::IsCancelled() const {
    return g_cancellable_is_cancelled(cancellable_);
}

bool HttpGet(const wxString& url, wxString& out, const HttpLimits& limits, const HttpCancel* cancel) {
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

    Exchange exchange;
    if (cancel) {
        // Runs at once when the request is abandoned already.
        exchange.abandon = cancel->cancellable_;
        exchange.abandonHandler = g_cancellable_connect(
            exchange.abandon, G_CALLBACK(CancelRequest), exchange.cancellable, nullptr);
    }
    exchange.connection = Connect(exchange, uri.GetServer(), static_cast<guint16>(port), deadline);
    if (!exchange.connection) return false;
    GSocket* socket = g_socket_connection_get_socket(exchange.connection);
    g_socket_set_blocking(socket, FALSE);

    const std::string request = "GET " + std::string(target.utf8_str()) + " HTTP/1.0\r\n"
                                "Host: " + std::string(host.utf8_str()) + "\r\n"
                                "User-Agent: Tessivar\r\n"
                                "Accept: */*\r\n"
                                "Connection: close\r\n\r\n";
    if (!SendAll(socket, request, exchange, deadline)) return false;

    std::string reply;
    std::vector<char> piece(kPieceSize);
    size_t bodyStart = std::string::npos;
    ReplyHead head;
    for (;;) {
        if (!WaitFor(socket, G_IO_IN, exchange, deadline)) return false;
        GError* error = nullptr;
        const gssize got = g_socket_receive(socket, piece.data(), piece.size(),
                                            exchange.cancellable, &error);
        if (got < 0) {
            const bool again = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK);
            g_error_free(error);
            if (again) continue;
            return false;
        }
        if (got == 0) break;  // the server closed the connection
        reply.append(piece.data(), static_cast<size_t>(got));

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
