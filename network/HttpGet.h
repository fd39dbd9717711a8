// A plain HTTP/1.0 GET with a hard time limit and a bounded reply, so that a
// dead or hostile server can neither hold the caller nor exhaust memory.
#pragma once

#include <wx/string.h>

#include <chrono>
#include <cstddef>

/// Bounds of one request.
struct HttpLimits {
    /// Whole request from connecting to the last body byte (name lookup excepted).
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
    /// Largest body accepted; a larger one fails the request.
    size_t maxBody = 1024 * 1024;
};

/// Fetches `url` ("http://host[:port]/path[?query]") and appends the body to
/// `out`, one character per byte (byte value = character code). False when
/// the URL cannot be parsed or is not http (`out` is then cleared), when the
/// server cannot be reached, answers without a 2xx status, exceeds the limits
/// or does not finish in time (`out` is then left as it was).
/// Safe on any thread once wxSocketBase::Initialize() has run on the main one.
bool HttpGet(const wxString& url, wxString& out, const HttpLimits& limits = HttpLimits());
