/*
 * Carries out SystemControl's requests as single D-Bus method calls. BusSystemControl turns each
 * request into a BusCall, which carries the service's name, path, interface, method and arguments,
 * and a Finish that turns the call's result into an Outcome. A BusCall connects and calls
 * asynchronously, and every path ends in End: connection failure, the call's answer, or a bus
 * address that cannot be found. End gives the reply unless the request was abandoned, then deletes
 * the call. The BusCall and the Abandon request each hold a reference to one GCancellable, so
 * either may be destroyed first.
 */
#include "platform/SystemControl.h"

#include <wx/intl.h>

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const char kTimedateName[] = "org.freedesktop.timedate1";
const char kTimedatePath[] = "/org/freedesktop/timedate1";
const char kLoginName[] = "org.freedesktop.login1";
const char kLoginPath[] = "/org/freedesktop/login1";
const char kLoginManager[] = "org.freedesktop.login1.Manager";

// The call waits while polkit asks the user for a password; a service that
// never answers must not keep the request open for ever.
constexpr int kCallTimeoutMs = 120000;

// A null pointer becomes an empty string, so a missing GLib message or strerror text never reaches
// FromUTF8 as null.
wxString Utf8(const char* text) {
    return wxString::FromUTF8(text ? text : "");
}

// Reads the calling thread's capability sets with capget (pid 0 in the header). Version 3 fills
// two 32-bit words, so capability 33 would be bit 1 of data[1]. A failing syscall counts as not
// holding the capability.
bool HoldsCapability(int capability) {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    return data[capability / 32].effective & (1u << (capability % 32));
}

// The result of one method call on the bus.
struct CallResult {
    bool done = false;
    bool unreachable = false;  // no bus, or nobody owns (or can start) the service
    wxString reason;
};

// What a request makes of its call's result.
using Finish = std::function<SystemControl::Outcome(const CallResult&)>;

// One method call that answers nothing, on a connection of its own that is
// closed afterwards (the process's shared system-bus connection would end
// the process should the bus go away). Connecting and calling both run
// asynchronously; the object lives until its last step has run.
class BusCall {
public:
    // Only the pointers are kept, so the strings must outlive the call; here they are all literals
    // or the k-constants above.
    struct Method {
        const char* name;
        const char* path;
        const char* interface;
        const char* method;
    };

    // Starts the call; the returned request calls it off.
    static std::unique_ptr<SystemControl::Request> Start(const std::string& address,
                                                         const Method& method,
                                                         GVariant* parameters, Finish finish,
                                                         SystemControl::Reply reply) {
        // Nothing else owns the BusCall; it deletes itself in End, so it may outlive the returned
        // request.
        auto* call = new BusCall(method, parameters, std::move(finish), std::move(reply));
        auto request = std::make_unique<Abandon>(call->cancel_);
        // An empty address means the system bus, looked up synchronously; any other is duplicated
        // so that both branches can free it with g_free.
        gchar* busAddress =
            address.empty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr)
                            : g_strdup(address.c_str());
        if (busAddress) {
            g_dbus_connection_new_for_address(
                busAddress,
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, call->cancel_, &BusCall::OnConnected, call);
            g_free(busAddress);
        } else {
            // Still from the event loop: the reply never comes from inside the request.
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                [](gpointer data) {
                    // Unreachable with an empty reason, so Finish supplies its own "cannot be
                    // reached" text, or for SetClock may try the kernel clock.
                    CallResult result;
                    result.unreachable = true;
                    static_cast<BusCall*>(data)->End(result);
                    return G_SOURCE_REMOVE;
                },
                call, nullptr);
        }
        return request;
    }

private:
    // Destroying it calls the request off.
    class Abandon : public SystemControl::Request {
    public:
        explicit Abandon(GCancellable* cancel) : cancel_(G_CANCELLABLE(g_object_ref(cancel))) {}
        ~Abandon() override {
            g_cancellable_cancel(cancel_);
            g_object_unref(cancel_);
        }

    private:
        GCancellable* cancel_;
    };

    // g_variant_ref_sink takes over the floating variant from g_variant_new, so the destructor's
    // unref frees it.
    BusCall(const Method& method, GVariant* parameters, Finish finish, SystemControl::Reply reply)
        : method_(method),
          parameters_(g_variant_ref_sink(parameters)),
          finish_(std::move(finish)),
          reply_(std::move(reply)),
          cancel_(g_cancellable_new()) {}

    // bus_ is null when connecting failed or never started; only a made connection is closed,
    // without waiting for the close.
    ~BusCall() {
        g_variant_unref(parameters_);
        if (bus_) {
            g_dbus_connection_close(bus_, nullptr, nullptr, nullptr);
            g_object_unref(bus_);
        }
        g_object_unref(cancel_);
    }

    static void OnConnected(GObject*, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<BusCall*>(data);
        GError* error = nullptr;
        call->bus_ = g_dbus_connection_new_for_address_finish(result, &error);
        if (!call->bus_) {
            CallResult failed;
            failed.unreachable = true;
            failed.reason = error ? Utf8(error->message) : wxString();
            g_clear_error(&error);
            call->End(failed);
            return;
        }
        // Interactive authorization lets the service have polkit prompt the user, bounded by
        // kCallTimeoutMs. A null reply type means any answer counts as done.
        g_dbus_connection_call(call->bus_, call->method_.name, call->method_.path,
                               call->method_.interface, call->method_.method, call->parameters_,
                               nullptr, G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION,
                               kCallTimeoutMs, call->cancel_, &BusCall::OnAnswered, call);
    }

    static void OnAnswered(GObject*, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<BusCall*>(data);
        GError* error = nullptr;
        GVariant* answer = g_dbus_connection_call_finish(call->bus_, result, &error);
        CallResult outcome;
        if (answer) {
            outcome.done = true;
            g_variant_unref(answer);
        } else {
            // Only these three errors mean nobody serves the name. Any other error, such as a
            // polkit denial, a timeout or timedated refusing while synchronisation is on, is a
            // failure whose message becomes the reason.
            outcome.unreachable =
                g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND);
            // Removes the remote error-name prefix, leaving only the service's own text for the
            // user.
            g_dbus_error_strip_remote_error(error);
            outcome.reason = Utf8(error->message);
            g_clear_error(&error);
        }
        call->End(outcome);
    }

    // The last step: the reply, unless the request was called off meanwhile.
    void End(const CallResult& result) {
        // A destroyed Abandon has cancelled cancel_, so a result that arrives later is dropped.
        // delete this comes last; no member is touched after it.
        if (!g_cancellable_is_cancelled(cancel_))
            reply_(finish_(result));
        delete this;
    }

    Method method_;
    GVariant* parameters_;
    Finish finish_;
    SystemControl::Reply reply_;
    GCancellable* cancel_;
    GDBusConnection* bus_ = nullptr;
};

class BusSystemControl : public SystemControl {
public:
    BusSystemControl(std::string address, bool mayUseKernelClock)
        : address_(std::move(address)), mayUseKernelClock_(mayUseKernelClock) {}

    std::unique_ptr<Request> SetClock(int64_t utcMicroseconds, Reply reply) override {
        // Copied into a local so the lambda captures plain values, not this; the Finish then does
        // not rely on the BusSystemControl outliving the call.
        const bool mayUseKernelClock = mayUseKernelClock_;
        // Absolute time, and polkit may ask the user.
        return BusCall::Start(
            address_, {kTimedateName, kTimedatePath, kTimedateName, "SetTime"},
            g_variant_new("(xbb)", static_cast<gint64>(utcMicroseconds), FALSE, TRUE),
            [=](const CallResult& call) -> Outcome {
                if (call.done)
                    return {true, {}};
                // The kernel clock is a last resort: only when timedated is unreachable, only for
                // an instance built with the fallback allowed, and only if CAP_SYS_TIME is held
                // when the result comes in.
                if (call.unreachable && mayUseKernelClock && HoldsCapability(CAP_SYS_TIME))
                    return SetKernelClock(utcMicroseconds);
                if (call.unreachable)
                    return {false, _("The system's time service cannot be reached.")};
                return {false, call.reason};
            },
            std::move(reply));
    }

    std::unique_ptr<Request> PowerOff(Reply reply) override {
        return BusCall::Start(
            address_, {kLoginName, kLoginPath, kLoginManager, "PowerOff"},
            g_variant_new("(b)", TRUE),
            [](const CallResult& call) -> Outcome {
                if (call.done)
                    return {true, {}};
                if (call.unreachable)
                    return {false, _("The system's login service cannot be reached.")};
                return {false, call.reason};
            },
            std::move(reply));
    }

private:
    static Outcome SetKernelClock(int64_t utcMicroseconds) {
        // Negative times are refused with EINVAL's text, since the split below would give a
        // negative tv_nsec.
        if (utcMicroseconds < 0)
            return {false, Utf8(std::strerror(EINVAL))};
        timespec when = {};
        // Splits microseconds into seconds and nanoseconds: 1500000 gives tv_sec 1 and tv_nsec
        // 500000000.
        when.tv_sec = static_cast<time_t>(utcMicroseconds / 1000000);
        when.tv_nsec = static_cast<long>(utcMicroseconds % 1000000) * 1000;
        if (clock_settime(CLOCK_REALTIME, &when) == 0)
            return {true, {}};
        return {false, Utf8(std::strerror(errno))};
    }

    std::string address_;
    bool mayUseKernelClock_;
};

}  // namespace

SystemControl& SystemControl::Desktop() {
    // Built on first use and shared. The empty address selects the system bus, and the
    // kernel-clock fallback is allowed here.
    static BusSystemControl desktop({}, true);
    return desktop;
}

std::unique_ptr<SystemControl> SystemControlOnBus(const std::string& address) {
    // The fallback is off, so a request on a test's bus can never set the real clock.
    return std::make_unique<BusSystemControl>(address, false);
}
