// What the IP changer dialog tests share: adapters of their own namespace,
// the dialog's controls by window name, clicks, and the system's
// configurator with the DHCP client's files in the test's folder.
#pragma once

#include "IpCommand.h"
#include "NetworkTestSupport.h"
#include "TestSupport.h"
#include "network/CAdapterList.h"
#include "network/lumatrelwDialog.h"
#include "platform/AdapterConfig.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dir.h>
#include <wx/radiobut.h>
#include <wx/window.h>

#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace iptest {

using nettest::Addresses;
using nettest::Ip;

/// A control of `dialog` by its window name; fails the test when missing.
template <class Control>
Control* Find(wxWindow* dialog, const char* name) {
    auto* control = dynamic_cast<Control*>(wxWindow::FindWindowByName(name, dialog));
    EXPECT_NE(nullptr, control) << name;
    return control;
}

/// Sends `type` from `control` as a click would.
inline void Send(wxWindow* control, wxEventType type, int value = 1) {
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->HandleWindowEvent(event);
}

/// Selects a radio button as the user does: it turns on, then tells.
inline void Choose(wxWindow* dialog, const char* name) {
    auto* radio = Find<wxRadioButton>(dialog, name);
    radio->SetValue(true);
    Send(radio, wxEVT_RADIOBUTTON);
}

inline void Click(wxWindow* dialog, const char* name) {
    Send(Find<wxWindow>(dialog, name), wxEVT_BUTTON);
}

/// Waits until `dialog` takes Apply again: what it started has ended and
/// its outcome has been shown.
inline bool WaitUntilIdle(wxWindow* dialog) {
    auto* apply = Find<wxButton>(dialog, "ID_BUTTON_SUBMIT");
    return testsupport::WaitFor([apply] { return apply->IsEnabled(); }, std::chrono::seconds(60));
}

/// Veth pairs in the test's namespace, read back as the program lists them.
class DialogNamespace : public testing::Test {
protected:
    struct Pair {
        const char* name;
        const char* alias;
    };

    // Each adapter comes before its peer ("NAMEp") in the list.
    void MakeAdapters(std::initializer_list<Pair> pairs) {
        ASSERT_TRUE(Ip({"link", "set", "lo", "up"}));
        int index = 40;
        for (const Pair& pair : pairs) {
            const std::string peer = std::string(pair.name) + "p";
            ASSERT_TRUE(Ip({"link", "add", pair.name, "index", std::to_string(index), "type", "veth", "peer",
                            "name", peer, "index", std::to_string(index + 1)}));
            index += 2;
            ASSERT_TRUE(Ip({"link", "set", "dev", pair.name, "alias", pair.alias}));
            ASSERT_TRUE(Ip({"link", "set", pair.name, "up"}));
            ASSERT_TRUE(Ip({"link", "set", peer, "up"}));
            devices_.push_back(pair.name);
        }
        CAdapterList list;
        list.Load();
        adapters_ = list.Adapters();
    }

    /// A runner of the test's own over `configurators`, for the test's
    /// dialogs; it lives as long as the test.
    AdapterConfigRunner& Runner(AdapterConfiguratorFactory configurators) {
        runners_.push_back(std::make_unique<AdapterConfigRunner>(std::move(configurators)));
        return *runners_.back();
    }

    void TearDown() override {
        // Every request has ended (its tool too) before the children are counted.
        for (const auto& runner : runners_)
            EXPECT_TRUE(testsupport::WaitFor([&] { return !runner->Running(); }, std::chrono::seconds(60)));
        runners_.clear();
        for (const std::string& device : devices_)
            if (wxDirExists("/sys/class/net/" + device)) Ip({"link", "delete", device});
        const std::vector<int> left = nettest::ChildProcesses();
        EXPECT_TRUE(left.empty()) << "still running: " << nettest::Describe(left);
        for (int pid : left) nettest::EndProcess(pid);
    }

    /// The system's configurator, with the real ip and dhclient, the DHCP
    /// client's files in the test's folder and no systemd-resolved.
    AdapterConfiguratorFactory SystemConfigurators() {
        const wxString bin = folder_.File("bin");
        if (!wxDirExists(bin)) {
            wxMkdir(bin);
            EXPECT_EQ(0, symlink(TESSIVAR_IP_COMMAND, (bin + "/ip").fn_str()));
            EXPECT_EQ(0, symlink(TESSIVAR_DHCLIENT, (bin + "/dhclient").fn_str()));
        }
        platform::AdapterToolSetup setup;
        setup.searchPath = {bin};
        setup.resolved = platform::AdapterToolSetup::Resolved::Ignore;
        setup.leaseFolder = folder_.Path();
        setup.pidFolder = folder_.Path();
        return AdapterConfigRunner::SystemConfigurators(setup);
    }

    testsupport::TempDir folder_{true};  // the dialog keeps its file in the working directory
    std::vector<std::unique_ptr<AdapterConfigRunner>> runners_;
    std::vector<AdapterInfo> adapters_;
    std::vector<std::string> devices_;
};

}  // namespace iptest
