// The program follows the kernel's reports of address and link changes as
// they happen, with "Show Internet IP" off, so that no regular tick runs:
// the whole controller on a display of its own, inside a network namespace
// of its own (tests/network/NetnsMain.cpp), where the test adds and removes
// an address and an adapter.
#include "app/DeskvioDialog.h"
#include "network/CIpInfo.h"
#include "tray/TaskBarBaloon.h"

#include "IpCommand.h"
#include "ModalRecorder.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/bmpcbox.h>
#include <wx/socket.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <string>
#include <vector>

using nettest::Ip;
using testsupport::WaitFor;
using testsupport::WriteFileBytes;
using namespace std::chrono_literals;

namespace {

class AddressWatch : public testing::Test {
protected:
    void SetUp() override {
        SetAppPaths({"tessivar", "Tessivar"});
        wxSocketBase::Initialize();  // as the application does at start-up
        ASSERT_TRUE(Ip({"link", "set", "lo", "up"}));
        ASSERT_TRUE(Ip({"link", "add", "tw0", "type", "veth", "peer", "name", "tw0p"}));
        ASSERT_TRUE(Ip({"link", "set", "tw0", "up"}));
        ASSERT_TRUE(WriteFileBytes("tessivar.ini", "[IP]\nSHOW_INTERNETIP=0\n"));
        dialog_ = new DeskvioDialog(nullptr);
        // As opening the settings does.
        dialog_->EnsurePages();
        dialog_->RefreshAddressPage();
        balloon_ = new TaskBarBaloon(dialog_);
    }
    void TearDown() override {
        if (balloon_) balloon_->Destroy();
        testsupport::PumpEvents();  // the balloon goes before its controller
        delete dialog_;
        for (const char* device : {"tw0", "tw1"})
            if (wxDirExists(wxString("/sys/class/net/") + device)) Ip({"link", "delete", device});
    }

    // The settings' "Local IP:" box.
    wxString LocalIpBox() {
        auto* box = dynamic_cast<wxTextCtrl*>(wxWindow::FindWindowByName("ID_TEXTCTRL1", dialog_));
        EXPECT_NE(nullptr, box);
        return box ? box->GetValue() : wxString();
    }

    // The balloon's text as a hover composes it.
    wxString Balloon() { return balloon_->CurrentTexts().body; }

    testsupport::TempDir folder_{true};  // the program keeps its files in the working directory
    DeskvioDialog* dialog_ = nullptr;
    TaskBarBaloon* balloon_ = nullptr;
};

std::vector<std::string> Entries(wxWindow* dialog) {
    std::vector<std::string> entries;
    auto* box = dynamic_cast<wxBitmapComboBox*>(wxWindow::FindWindowByName("ID_BITMAP_COMBOBOX_ADAPTER", dialog));
    EXPECT_NE(nullptr, box);
    if (box)
        for (const wxString& entry : box->GetStrings()) entries.push_back(entry.utf8_string());
    std::sort(entries.begin(), entries.end());  // the kernel numbers a pair in either order
    return entries;
}

}  // namespace

TEST_F(AddressWatch, the_local_ip_box_and_the_first_balloon_follow_an_address_as_it_comes_and_goes) {
    ASSERT_FALSE(dialog_->ShowInternetIp());
    EXPECT_EQ("", LocalIpBox());

    ASSERT_TRUE(Ip({"address", "add", "198.51.100.2/24", "dev", "tw0"}));
    EXPECT_TRUE(WaitFor([&] { return LocalIpBox().StartsWith("198.51.100.2 | "); }, 10s)) << LocalIpBox();
    EXPECT_TRUE(Balloon().Contains("\n198.51.100.2")) << "the first balloon after the change: " << Balloon();

    ASSERT_TRUE(Ip({"address", "delete", "198.51.100.2/24", "dev", "tw0"}));
    EXPECT_TRUE(WaitFor([&] { return LocalIpBox().empty(); }, 10s)) << LocalIpBox();
    EXPECT_FALSE(Balloon().Contains("198.51.100.2")) << Balloon();
}

TEST_F(AddressWatch, the_ip_changer_shows_an_adapter_that_comes_and_goes_while_it_is_open) {
    std::vector<std::string> before, added, removed;
    wxString picked;
    testsupport::ModalRecorder user;
    user.inspect = [&](wxDialog* changer) {
        before = Entries(changer);
        auto* box = dynamic_cast<wxBitmapComboBox*>(wxWindow::FindWindowByName("ID_BITMAP_COMBOBOX_ADAPTER", changer));
        ASSERT_TRUE(box && box->SetStringSelection("tw0p"));
        ASSERT_TRUE(Ip({"link", "add", "tw1", "type", "veth", "peer", "name", "tw1p"}));
        WaitFor([&] { return Entries(changer).size() == before.size() + 2; }, 10s);
        added = Entries(changer);
        picked = box->GetStringSelection();
        ASSERT_TRUE(Ip({"link", "delete", "tw1"}));
        WaitFor([&] { return Entries(changer).size() == before.size(); }, 10s);
        removed = Entries(changer);
    };
    dialog_->IpInfo()->OpenProfileDialog();
    ASSERT_EQ(1u, user.shown.size());
    EXPECT_EQ((std::vector<std::string>{"tw0", "tw0p"}), before);
    EXPECT_EQ((std::vector<std::string>{"tw0", "tw0p", "tw1", "tw1p"}), added);
    EXPECT_EQ("tw0p", picked) << "the user's pick stays";
    EXPECT_EQ(before, removed);
}
