// A plain HTTP/1.0 GET with a hard time limit and a bounded reply, so that a
// dead or hostile server can neither hold the caller nor exhaust memory, and
// a way to abandon requests in flight.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <cstddef>

struct _GCancellable;

/// Bounds of one request.
struct HttpLimits {
    /// Whole request, from the name lookup to the last body byte.
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
    /// Largest body accepted; a larger one fails the request.
    size_t maxBody = 1024 * 1024;
};

/// Lets one thread abandon the requests other threads have in flight, for
/// instance when the program ends.
class HttpCancel {
public:
    HttpCancel();
    ~HttpCancel();
    HttpCancel(const HttpCancel&) = delete;
    HttpCancel& operator=(const HttpCancel&) = delete;

    /// Every request made with this object, running now or started later,
    /// fails at once. Any thread.
    void Cancel();
    bool IsCancelled() const;

private:
    friend bool HttpGet(const wxString&, wxString&, const HttpLimits&, const HttpCancel*);
    _GCancellable* cancellable_;
};

/// Fetches `url` ("http://host[:port]/path[?query]") and appends the body to
/// `out`, one character per byte (byte value = character code). False when
/// the URL cannot be parsed or is not http (`out` is then cleared), when the
/// name cannot be looked up, the server cannot be reached, answers without a
/// 2xx status, exceeds the limits or does not finish in time, or when
/// `cancel` abandons the request (`out` is then left as it was). Safe on any
/// thread; it blocks the caller for the request, at most `limits.timeout`.
bool HttpGet(const wxString& url, wxString& out, const HttpLimits& limits = HttpLimits(),
             const HttpCancel* cancel = nullptr);
