#include "network/AdapterConfigRunner.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

wxDEFINE_EVENT(EVT_ADAPTER_CONFIGURED, AdapterConfiguredEvent);

AdapterConfiguredEvent::AdapterConfiguredEvent(AdapterRequest request, std::vector<FailedStep> failed,
                                               bool report)
    : wxEvent(wxID_ANY, EVT_ADAPTER_CONFIGURED),
      request_(request),
      failed_(std::move(failed)),
      report_(report) {}

// The runner and the thread of a request meet here. The thread tells when it
// waits for a tool: while it does, it runs nothing of the program, so the
// runner may go then, at the end of the program. From then on the thread
// stays where it is once the tool has ended.
struct AdapterConfigRunner::Shared : platform::ToolWaits {
    std::mutex mutex;
    std::condition_variable changed;
    AdapterConfigRunner* runner = nullptr;  // none once the runner has gone
    bool waiting = false;                   // for a tool
    bool finished = false;                  // the thread has nothing more to do

    void Begin() override {
        std::lock_guard<std::mutex> lock(mutex);
        waiting = true;
        changed.notify_all();
    }

    void End() override {
        std::unique_lock<std::mutex> lock(mutex);
        // Without the runner the program is ending: this thread never comes
        // back into it, and ends with the process.
        changed.wait(lock, [this] { return runner != nullptr; });
        waiting = false;
    }
};

AdapterConfigRunner::AdapterConfigRunner(AdapterConfiguratorFactory configurators)
    : configurators_(std::move(configurators)) {}

AdapterConfigRunner::~AdapterConfigRunner() {
    if (!shared_) return;
    std::unique_lock<std::mutex> lock(shared_->mutex);
    shared_->runner = nullptr;
    // Between two tools the thread uses the program's texts and conversions:
    // only that short stretch is waited for, never a tool.
    shared_->changed.wait(lock, [this] { return shared_->waiting || shared_->finished; });
}

AdapterConfiguratorFactory AdapterConfigRunner::SystemConfigurators(const platform::AdapterToolSetup& setup) {
    return [setup](std::shared_ptr<platform::ToolWaits> waits) {
        platform::AdapterToolSetup own = setup;
        own.waits = std::move(waits);
        return platform::CreateAdapterConfigurator(own);
    };
}

bool AdapterConfigRunner::Apply(const AdapterInfo& adapter, const ProfileSettings& profile) {
    return Start(AdapterRequest::Apply, [adapter, profile](platform::AdapterConfigurator& configurator) {
        return ApplyProfile(configurator, adapter, profile);
    });
}

bool AdapterConfigRunner::Release(const AdapterInfo& adapter) {
    return Start(AdapterRequest::Release, [adapter](platform::AdapterConfigurator& configurator) {
        return ReleaseLease(configurator, adapter);
    });
}

bool AdapterConfigRunner::Start(
    AdapterRequest request,
    std::function<std::vector<FailedStep>(platform::AdapterConfigurator&)> work) {
    if (running_) return false;
    auto shared = std::make_shared<Shared>();
    shared->runner = this;
    std::unique_ptr<platform::AdapterConfigurator> configurator = configurators_(shared);
    try {
        std::thread([shared, request, work = std::move(work),
                     configurator = std::move(configurator)]() mutable {
            std::vector<FailedStep> failed = work(*configurator);
            // Nothing of the program is used once the runner may have gone.
            configurator.reset();
            work = nullptr;
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (AdapterConfigRunner* runner = shared->runner) {
                runner->CallAfter([runner, request, failed = std::move(failed)] {
                    runner->Finished(request, failed);
                });
            }
            failed.clear();
            shared->finished = true;
            shared->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false;
    }
    shared_ = std::move(shared);
    running_ = request;
    return true;
}

void AdapterConfigRunner::Finished(AdapterRequest request, const std::vector<FailedStep>& failed) {
    running_.reset();
    shared_.reset();
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [](const wxWeakRef<wxEvtHandler>& l) { return !l; }),
                     listeners_.end());
    for (size_t i = 0; i < listeners_.size(); ++i)
        wxQueueEvent(listeners_[i], new AdapterConfiguredEvent(request, failed, i + 1 == listeners_.size()));
}

void AdapterConfigRunner::Listen(wxEvtHandler* listener) {
    Unlisten(listener);
    listeners_.emplace_back(listener);
}

void AdapterConfigRunner::Unlisten(wxEvtHandler* listener) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                    [listener](const wxWeakRef<wxEvtHandler>& l) { return !l || l == listener; }),
                     listeners_.end());
}
