/*
 * Measures the local clock's offset from one time server with a single SNTP exchange on a
 * wxThreadHelper worker. StartQuery stops any earlier worker and starts a new one, whose Entry
 * runs QueryOffset and queues an EVT_SNTP_RESULT to the handler. The GUI thread and the worker
 * share stopping_, the lookup cancellable and a wake pipe. StopWorker raises all three, joins the
 * thread, then clears them so the next query starts clean. Dotted addresses are parsed once at
 * construction; names are looked up on every query through GIO's default resolver.
 */
#include "timeservice/CSNTPClient.h"

#include "timeservice/SntpPacket.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/time.h>

#include <gio/gio.h>

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

wxDEFINE_EVENT(EVT_SNTP_RESULT, wxCommandEvent);

namespace {

// The socket of one query, closed on every way out of it.
class UdpSocket {
public:
    // fd_ is -1 when socket() fails, which QueryOffset checks before using it.
    UdpSocket() : fd_(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~UdpSocket() {
        if (fd_ >= 0)
            close(fd_);
    }
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

// Takes the address and port in host byte order and stores both in network order.
sockaddr_in SocketAddress(uint32_t address, uint16_t port) {
    sockaddr_in out = {};
    out.sin_family = AF_INET;
    out.sin_addr.s_addr = htonl(address);
    out.sin_port = htons(port);
    return out;
}

int64_t ClientClockMillis() {
    return wxGetUTCTimeMillis().GetValue();
}

// A dotted IPv4 address in host byte order, or 0.
uint32_t DottedAddress(const wxString& text) {
    in_addr address = {};
    if (inet_pton(AF_INET, text.utf8_str(), &address) != 1)
        return 0;
    return ntohl(address.s_addr);
}

}  // namespace

// Delegates with an empty host, so host_ stays empty and QueryOffset never looks anything up. The
// server's own dotted address then replaces serverAddress_.
CSNTPClient::CSNTPClient(const wxIPV4address& server, int replyTimeoutMs)
    : CSNTPClient(wxString(), server.Service(), replyTimeoutMs) {
    server_ = server;
    serverAddress_ = DottedAddress(server_.IPAddress());
}

CSNTPClient::CSNTPClient(const wxString& host, uint16_t port, int replyTimeoutMs)
    : replyTimeoutMs_(replyTimeoutMs),
      serverAddress_(DottedAddress(host)),
      serverPort_(port),
      lookupCancel_(g_cancellable_new()) {
    // host_ is kept only for names. An empty host_ tells QueryOffset that serverAddress_ is ready
    // to use.
    if (serverAddress_ == 0)
        host_ = host;
    int fds[2];
    // Non-blocking, so the wake write cannot block on a full pipe and the drain loop ends once the
    // pipe is empty. If pipe2 fails, both ends stay -1 and poll watches the socket alone.
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

CSNTPClient::~CSNTPClient() {
    // Before wxThreadHelper's own destructor, which would kill the thread.
    StopWorker();
    // The pipe is closed only after StopWorker has joined the worker that polls it.
    if (wakeRead_ >= 0)
        close(wakeRead_);
    if (wakeWrite_ >= 0)
        close(wakeWrite_);
    g_object_unref(lookupCancel_);
}

void CSNTPClient::StartQuery(wxEvtHandler* handler) {
    StopWorker();
    // handler_ is written only when no worker is running, so the worker reads it without a lock.
    handler_ = handler;
    if (CreateThread(wxTHREAD_JOINABLE) == wxTHREAD_NO_ERROR &&
        GetThread()->Run() == wxTHREAD_NO_ERROR)
        return;
    ReleaseThread();  // it never ran: there is nothing to wait for
    wxLogError("%s", _("Can't create thread!"));
}

void CSNTPClient::StopWorker() {
    wxThread* worker = GetThread();
    if (!worker)
        return;
    // The worker polls this pipe beside its socket, so it stops at once
    // instead of running out its wait; a worker already done ignores it.
    stopping_ = true;
    g_cancellable_cancel(lookupCancel_);
    const char wake = 1;
    if (write(wakeWrite_, &wake, 1) < 0) {
        // Only a full pipe fails here, and a full pipe wakes the worker too.
    }
    worker->Wait();
    ReleaseThread();
    char drained[16];
    // Removes leftover wake bytes so the next query's poll does not return at once; the
    // non-blocking read ends the loop when the pipe is empty.
    while (read(wakeRead_, drained, sizeof drained) > 0) {
    }
    // Without the reset, the next lookup would be cancelled the moment it started.
    g_cancellable_reset(lookupCancel_);
    stopping_ = false;
}

// Holds m_critSection, the same lock wxThreadHelper uses to guard m_thread.
void CSNTPClient::ReleaseThread() {
    wxCriticalSectionLocker lock(m_critSection);
    delete m_thread;
    m_thread = nullptr;
}

wxThread::ExitCode CSNTPClient::Entry() {
    double offset = 0;
    uint32_t kissCode = 0;
    const bool ok = QueryOffset(offset, &kissCode);
    if (stopping_ || !handler_)
        return 0;
    auto* event = new wxCommandEvent(EVT_SNTP_RESULT, 0);
    event->SetInt(ok ? 1 : 0);
    // FromCDouble always writes "." as the decimal separator, so an offset of -0.25 becomes
    // "-0.250000". wxQueueEvent takes ownership of the event.
    event->SetString(wxString::FromCDouble(ok ? offset : 0.0, 6));
    event->SetExtraLong(static_cast<long>(kissCode));
    wxQueueEvent(handler_, event);
    return 0;
}

uint32_t CSNTPClient::LookUp() {
    GResolver* resolver = g_resolver_get_default();
    GList* found = g_resolver_lookup_by_name(resolver, host_.utf8_str(), lookupCancel_, nullptr);
    g_object_unref(resolver);
    uint32_t address = 0;
    // Keeps the first IPv4 entry and skips IPv6 ones. A failed or cancelled lookup yields no list,
    // so the result is 0.
    for (GList* entry = found; entry && address == 0; entry = entry->next) {
        GInetAddress* candidate = G_INET_ADDRESS(entry->data);
        if (g_inet_address_get_family(candidate) != G_SOCKET_FAMILY_IPV4)
            continue;
        uint32_t network = 0;
        // The address bytes are in network order, hence ntohl after the copy.
        memcpy(&network, g_inet_address_to_bytes(candidate), sizeof network);
        address = ntohl(network);
    }
    g_resolver_free_addresses(found);
    return address;
}

bool CSNTPClient::QueryOffset(double& offset, uint32_t* kissCode) {
    offset = 0;
    if (kissCode)
        *kissCode = 0;
    // Looked up for each query: the answer may change between two of them.
    const uint32_t serverAddress = host_.empty() ? serverAddress_ : LookUp();
    if (serverAddress == 0)
        return false;  // the name did not resolve
    UdpSocket socket;
    if (socket.fd() < 0)
        return false;
    // Port 0 lets the kernel choose a local port for the reply.
    const sockaddr_in local = SocketAddress(INADDR_ANY, 0);
    if (bind(socket.fd(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return false;

    // The same `sent` timestamp goes into the request and into Check below.
    const sntp::Timestamp sent = sntp::FromUnixMillis(ClientClockMillis());
    const sntp::Packet request = sntp::BuildRequest(sent);
    const sockaddr_in server = SocketAddress(serverAddress, serverPort_);
    if (sendto(socket.fd(), request.data(), request.size(), 0,
               reinterpret_cast<const sockaddr*>(&server), sizeof server) < 0)
        return false;

    // One attempt: wait for the reply, or for the owner to call the query off.
    pollfd waits[2] = {{socket.fd(), POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    using Monotonic = std::chrono::steady_clock;
    const Monotonic::time_point deadline =
        Monotonic::now() + std::chrono::milliseconds(replyTimeoutMs_);
    for (;;) {
        if (stopping_)
            return false;
        // Rounds up so a sub-millisecond remainder still waits 1 ms instead of calling poll with
        // 0. For example, 0.4 ms left becomes 1. After EINTR the loop recomputes what remains of
        // the deadline.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Monotonic::now()).count();
        if (left <= 0)
            return false;
        const int ready = poll(waits, wakeRead_ >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return false;
        // A wake byte ends the query even when a reply is ready on the socket at the same moment.
        if (ready > 0 && (waits[1].revents & POLLIN))
            return false;
        // Any socket event, including an error, leaves the loop; recvfrom then reports the
        // failure.
        if (ready > 0 && waits[0].revents)
            break;
    }
    // Taken right after poll, before reading, so the read does not count toward the round trip.
    const sntp::Timestamp arrival = sntp::FromUnixMillis(ClientClockMillis());

    // A datagram longer than 1024 bytes is cut to the buffer's size.
    uint8_t buffer[1024] = {};
    sockaddr_in sender = {};
    socklen_t senderLength = sizeof sender;
    const ssize_t received = recvfrom(socket.fd(), buffer, sizeof buffer, 0,
                                      reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (received < 0)
        return false;

    const sntp::Reply reply = sntp::DecodeReply(buffer, static_cast<size_t>(received));
    // The offset is computed first but kept only for an Accepted verdict. A kiss-o'-death reply
    // hands its reference identifier to the caller.
    const double measured = sntp::ClockOffset(reply, arrival);
    const sntp::Verdict verdict = sntp::Check(reply, ntohl(sender.sin_addr.s_addr),
                                              ntohs(sender.sin_port), serverAddress, serverPort_, sent);
    if (verdict == sntp::Verdict::KissOfDeath && kissCode)
        *kissCode = reply.referenceId;
    if (verdict != sntp::Verdict::Accepted)
        return false;
    offset = measured;
    return true;
}
