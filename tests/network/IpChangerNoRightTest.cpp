// The IP changer dialog run by someone without the right to configure
// network devices, the common case for a desktop user: Apply and Release
// try every step and then say in one message which failed and why. The
// process gives up that right for good, so these tests have a program of
// their own.
#include "IpChangerTestSupport.h"

#include "ModalRecorder.h"

#include <wx/listbox.h>
#include <wx/textctrl.h>

using namespace iptest;
using testsupport::ModalRecorder;
using testsupport::ReadFileBytes;

namespace {

class WithoutTheRight : public DialogNamespace {
protected:
    void SetUp() override {
        MakeAdapters({{"tvn0", "Fast Ethernet Adapter"}});
        ASSERT_TRUE(Ip({"address", "add", "10.66.0.9/24", "dev", "tvn0"}));
        ASSERT_TRUE(nettest::DropNetworkAdmin());
        ASSERT_FALSE(nettest::HasNetworkAdmin());
    }
};

// The message's lines after its first, one per failed step.
std::vector<std::string> FailedSteps(const ModalRecorder& user) {
    std::vector<std::string> lines;
    if (user.shown.size() != 1) return lines;
    const wxArrayString all = wxSplit(user.shown[0].message, '\n', '\0');
    for (size_t i = 1; i < all.size(); ++i)
        if (!all[i].empty()) lines.push_back(all[i].BeforeFirst(':').utf8_string());
    return lines;
}

}  // namespace

TEST_F(WithoutTheRight, apply_and_release_tell_which_steps_failed_and_why) {
    lumatrelwDialog dialog(nullptr, adapters_, Runner(SystemConfigurators()));
    Choose(&dialog, "ID_RADIOBUTTON_MANUAL_IP");
    Find<wxTextCtrl>(&dialog, "ID_TEXTCTRL_IP")->ChangeValue("10.66.0.20");
    Find<wxTextCtrl>(&dialog, "ID_TEXTCTRL_NETWORK_MASK")->ChangeValue("255.255.255.0");
    Find<wxTextCtrl>(&dialog, "ID_TEXTCTRL_GATEWAY")->ChangeValue("10.66.0.1");
    Find<wxTextCtrl>(&dialog, "ID_TEXTCTRL_PRIMARY_DNS")->ChangeValue("10.66.0.53");
    {
        ModalRecorder user;
        Click(&dialog, "ID_BUTTON_SUBMIT");
        ASSERT_TRUE(WaitUntilIdle(&dialog));
        ASSERT_EQ(1u, user.shown.size());
        EXPECT_EQ("Message", user.shown[0].caption);
        EXPECT_TRUE(user.shown[0].message.StartsWith("These steps did not succeed:\n")) << user.shown[0].message;
        EXPECT_NE(wxNOT_FOUND, user.shown[0].message.Find("Operation not permitted")) << user.shown[0].message;
        // Writing the resolver file needs no right over network devices.
        EXPECT_EQ((std::vector<std::string>{"Set the IP address and subnet mask", "Set the default gateway",
                                            "Apply the settings to the adapter"}),
                  FailedSteps(user))
            << user.shown[0].message;
    }
    EXPECT_EQ(std::vector<std::string>{"10.66.0.9/24"}, Addresses("tvn0")) << "nothing changed";
    EXPECT_NE(std::string::npos, ReadFileBytes("/etc/resolv.conf").find("nameserver 10.66.0.53\n"));

    // Automatic: there is no default route to remove, and the DHCP client
    // cannot open its socket.
    Choose(&dialog, "ID_RADIOBUTTON_DHCP_DNS");
    {
        ModalRecorder user;
        Click(&dialog, "ID_BUTTON_SUBMIT");
        ASSERT_TRUE(WaitUntilIdle(&dialog));
        EXPECT_EQ((std::vector<std::string>{"Set the IP address and subnet mask", "Apply the settings to the adapter"}),
                  FailedSteps(user))
            << (user.shown.empty() ? wxString() : user.shown[0].message);
    }
    {
        ModalRecorder user;
        Click(&dialog, "ID_BUTTON_RELEASE_IP");
        ASSERT_TRUE(WaitUntilIdle(&dialog));
        EXPECT_EQ(std::vector<std::string>{"Release the IP address"}, FailedSteps(user));
        ASSERT_EQ(1u, user.shown.size());
        EXPECT_NE(wxNOT_FOUND, user.shown[0].message.Find("Operation not permitted")) << user.shown[0].message;
    }
    EXPECT_EQ(std::vector<std::string>{"10.66.0.9/24"}, Addresses("tvn0"));
}
