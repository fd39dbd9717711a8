// Adapter configurations ("Apply", "Release IP") on threads of their own: the
// tools they run may take minutes (NetworkManager waits up to 90 s for a
// device to connect, a DHCP client can hang), and the window's thread must
// never wait for them.
#pragma once

#include "network/AdapterConfigWriter.h"
#include "network/AdapterInfo.h"
#include "platform/AdapterConfig.h"

#include <wx/event.h>
#include <wx/weakref.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// Makes the configurator that one request works through, on the window's
/// thread; the configurator tells `waits` around every wait for a tool.
using AdapterConfiguratorFactory = std::function<std::unique_ptr<platform::AdapterConfigurator>(
    std::shared_ptr<platform::ToolWaits> waits)>;

/// What a request does.
enum class AdapterRequest { Apply, Release };

/// The outcome of a request, as its listeners receive it.
class AdapterConfiguredEvent : public wxEvent {
public:
    AdapterConfiguredEvent(AdapterRequest request, std::vector<FailedStep> failed, bool report);

    AdapterRequest Request() const { return request_; }
    /// The steps that failed; empty when all succeeded.
    const std::vector<FailedStep>& Failed() const { return failed_; }
    /// Whether this listener is the one to tell the user (the one that
    /// listened last); the others only show that the request has ended.
    bool Report() const { return report_; }

    wxEvent* Clone() const override { return new AdapterConfiguredEvent(*this); }

private:
    AdapterRequest request_;
    std::vector<FailedStep> failed_;
    bool report_;
};

wxDECLARE_EVENT(EVT_ADAPTER_CONFIGURED, AdapterConfiguredEvent);

/// Runs one adapter configuration at a time, each on a thread of its own, and
/// queues its outcome to the listeners as an EVT_ADAPTER_CONFIGURED. Lives on
/// the window's thread, and longer than the dialogs that use it, so that a
/// request still running when its dialog closes keeps the next one from
/// starting.
class AdapterConfigRunner : public wxEvtHandler {
public:
    explicit AdapterConfigRunner(AdapterConfiguratorFactory configurators);
    /// For the end of the program: a request still running is left behind.
    /// Its outcome is never given, and its thread goes no further than the
    /// tool it waits for. Waits only while that thread is between two
    /// tools, never for a tool.
    ~AdapterConfigRunner() override;

    AdapterConfigRunner(const AdapterConfigRunner&) = delete;
    AdapterConfigRunner& operator=(const AdapterConfigRunner&) = delete;

    /// The system's configurator with its tools and files where `setup`
    /// says (the system's own by default), for every request.
    static AdapterConfiguratorFactory SystemConfigurators(const platform::AdapterToolSetup& setup = {});

    /// Starts configuring `adapter` for `profile` (see ApplyProfile); false,
    /// starting nothing, while a request runs or when no thread can be made.
    bool Apply(const AdapterInfo& adapter, const ProfileSettings& profile);
    /// Starts giving up the DHCP lease of `adapter` (see ReleaseLease); false
    /// as for Apply.
    bool Release(const AdapterInfo& adapter);
    /// The request that runs; none when idle.
    std::optional<AdapterRequest> Running() const { return running_; }

    /// `listener` receives the outcomes of requests from now on, until it
    /// goes or Unlisten; the one that listened last reports them.
    void Listen(wxEvtHandler* listener);
    void Unlisten(wxEvtHandler* listener);

private:
    struct Shared;

    bool Start(AdapterRequest request, std::function<std::vector<FailedStep>(platform::AdapterConfigurator&)> work);
    void Finished(AdapterRequest request, const std::vector<FailedStep>& failed);

    AdapterConfiguratorFactory configurators_;
    std::optional<AdapterRequest> running_;
    // What this object and the thread of the running request share; the
    // thread keeps it after this object has gone.
    std::shared_ptr<Shared> shared_;
    std::vector<wxWeakRef<wxEvtHandler>> listeners_;
};
