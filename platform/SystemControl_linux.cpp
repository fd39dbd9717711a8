#include "platform/SystemControl.h"

#include <wx/intl.h>

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <ctime>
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
// never answers must not hold the dialog for ever.
constexpr int kCallTimeoutMs = 120000;

wxString Utf8(const char* text) {
    return wxString::FromUTF8(text ? text : "");
}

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

// Calls a method that answers nothing, on a connection of its own that is
// closed afterwards (the process's shared system-bus connection would end the
// process should the bus go away).
CallResult Call(const std::string& address, const char* name, const char* path,
                const char* interface, const char* method, GVariant* parameters) {
    CallResult result;
    g_variant_ref_sink(parameters);
    gchar* busAddress = address.empty()
                            ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr)
                            : g_strdup(address.c_str());
    GError* error = nullptr;
    GDBusConnection* bus =
        busAddress ? g_dbus_connection_new_for_address_sync(
                         busAddress,
                         GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                         nullptr, nullptr, &error)
                   : nullptr;
    g_free(busAddress);
    if (!bus) {
        result.unreachable = true;
        result.reason = error ? Utf8(error->message) : wxString();
        g_clear_error(&error);
        g_variant_unref(parameters);
        return result;
    }
    GVariant* reply = g_dbus_connection_call_sync(
        bus, name, path, interface, method, parameters, nullptr,
        G_DBUS_CALL_FLAGS_ALLOW_INTERACTIVE_AUTHORIZATION, kCallTimeoutMs, nullptr, &error);
    g_variant_unref(parameters);
    if (reply) {
        result.done = true;
        g_variant_unref(reply);
    } else {
        result.unreachable = g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                             g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                             g_error_matches(error, G_DBUS_ERROR,
                                             G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND);
        g_dbus_error_strip_remote_error(error);
        result.reason = Utf8(error->message);
        g_clear_error(&error);
    }
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return result;
}

class BusSystemControl : public SystemControl {
public:
    BusSystemControl(std::string address, bool mayUseKernelClock)
        : address_(std::move(address)), mayUseKernelClock_(mayUseKernelClock) {}

    Outcome SetClock(int64_t utcMicroseconds) override {
        // Absolute time, and polkit may ask the user.
        const CallResult call =
            Call(address_, kTimedateName, kTimedatePath, kTimedateName, "SetTime",
                 g_variant_new("(xbb)", static_cast<gint64>(utcMicroseconds), FALSE, TRUE));
        if (call.done)
            return {true, {}};
        if (call.unreachable && mayUseKernelClock_ && HoldsCapability(CAP_SYS_TIME))
            return SetKernelClock(utcMicroseconds);
        if (call.unreachable)
            return {false, _("The system's time service cannot be reached.")};
        return {false, call.reason};
    }

    Outcome PowerOff() override {
        const CallResult call = Call(address_, kLoginName, kLoginPath, kLoginManager, "PowerOff",
                                     g_variant_new("(b)", TRUE));
        if (call.done)
            return {true, {}};
        if (call.unreachable)
            return {false, _("The system's login service cannot be reached.")};
        return {false, call.reason};
    }

private:
    static Outcome SetKernelClock(int64_t utcMicroseconds) {
        if (utcMicroseconds < 0)
            return {false, Utf8(std::strerror(EINVAL))};
        timespec when = {};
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
    static BusSystemControl desktop({}, true);
    return desktop;
}

std::unique_ptr<SystemControl> SystemControlOnBus(const std::string& address) {
    return std::make_unique<BusSystemControl>(address, false);
}
