// How far the local clock is from one time server: a single SNTP exchange
// over UDP on a worker thread, its result handed to a window as a queued
// EVT_SNTP_RESULT event. One client serves one request.
#pragma once

#include <wx/event.h>
#include <wx/socket.h>
#include <wx/thread.h>

#include <atomic>
#include <cstdint>

struct _GCancellable;

/// The result of a query: GetInt() is 1 on success and 0 on failure;
/// GetString() is the offset in seconds with six decimals ("%f"), positive
/// when the server's clock is ahead ("0.000000" after a failure).
/// GetExtraLong() is the reference identifier of a kiss-o'-death reply, the
/// server's four-letter reason for refusing (sntp::KissCode), and 0 otherwise.
wxDECLARE_EVENT(EVT_SNTP_RESULT, wxCommandEvent);

class CSNTPClient : public wxThreadHelper {
public:
    /// How long a query waits for the reply, on the monotonic clock: a step
    /// of the wall clock meanwhile neither cuts nor stretches the wait.
    static constexpr int kReplyTimeoutMs = 5000;

    /// `server` is the time server's IPv4 address with its UDP port, already
    /// resolved. An unresolved address makes every query fail at once.
    explicit CSNTPClient(const wxIPV4address& server, int replyTimeoutMs = kReplyTimeoutMs);
    /// `host` is a name or dotted IPv4 address, looked up by each query on
    /// its worker so that a slow resolver never holds the window; releasing
    /// the client or starting another query calls the lookup off. A name
    /// without an IPv4 address makes the query fail.
    CSNTPClient(const wxString& host, uint16_t port, int replyTimeoutMs = kReplyTimeoutMs);
    /// Stops a query still running without waiting for its reply and waits
    /// for the worker to end: no result is queued after this returns.
    ~CSNTPClient() override;
    CSNTPClient(const CSNTPClient&) = delete;
    CSNTPClient& operator=(const CSNTPClient&) = delete;

    /// Runs one query on a fresh worker (stopping an earlier one of this
    /// client first) and queues its result to `handler`. When no worker can
    /// be started, "Can't create thread!" is logged as an error and no
    /// result follows.
    void StartQuery(wxEvtHandler* handler);

    /// One blocking exchange (with the name lookup first, when the client
    /// was given a name): true with `offset` in seconds when the reply
    /// passed every test; false (and 0) on any failure or when stopped.
    /// `kissCode`, when given, receives the reference identifier of a
    /// kiss-o'-death reply, and 0 for every other outcome.
    bool QueryOffset(double& offset, uint32_t* kissCode = nullptr);

protected:
    wxThread::ExitCode Entry() override;

private:
    /// Wakes a worker still waiting, waits for it to end and releases it.
    void StopWorker();
    /// Deletes the worker's thread object (ended or never started).
    void ReleaseThread();
    /// The IPv4 address of host_ (host byte order), or 0.
    uint32_t LookUp();

    wxIPV4address server_;
    int replyTimeoutMs_;
    // The server as the worker uses it, taken from server_ on the GUI thread
    // (host byte order; address 0 when the address did not resolve).
    uint32_t serverAddress_ = 0;
    uint16_t serverPort_ = 0;
    // A name still to be looked up by the worker; empty when serverAddress_ holds it.
    wxString host_;
    // Calls the worker's lookup off (a GCancellable).
    _GCancellable* lookupCancel_ = nullptr;
    wxEvtHandler* handler_ = nullptr;
    // A pipe whose read end wakes the worker's wait; the GUI thread writes to it.
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_{false};
};
