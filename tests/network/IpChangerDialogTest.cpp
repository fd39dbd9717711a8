// The IP changer dialog on a virtual display, over the adapters of a
// network namespace of the test's own, with its profile file in the test's
// folder: opening, loading, the radio buttons' coupling, save, new, delete,
// apply and close; and Apply and Release while the tool they run hangs.
#include "IpChangerTestSupport.h"

#include "ModalRecorder.h"
#include "network/IpProfileFile.h"

#include <wx/bmpcbox.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace iptest;
using testsupport::ModalRecorder;
using testsupport::ReadFileBytes;
using testsupport::WaitFor;
using testsupport::WriteFileBytes;

namespace {

// Answers the "New profile" question with `name`.
void AnswerName(ModalRecorder& user, const wxString& name) {
    // Only a text entry dialog gets the name. Message boxes raised by a refused name are recorded
    // as they are.
    user.inspect = [name](wxDialog* dialog) {
        if (auto* ask = dynamic_cast<wxTextEntryDialog*>(dialog)) ask->SetValue(name);
    };
}

// What the dialog shows: the radio buttons and which groups take input.
struct Shown {
    // One flag per radio button and one per input group. They are compared as a whole, so a
    // failing step prints all six through operator<<.
    bool dhcpIp, manualIp, dhcpDns, manualDns, ipGroup, dnsGroup;
    bool operator==(const Shown& o) const {
        return dhcpIp == o.dhcpIp && manualIp == o.manualIp && dhcpDns == o.dhcpDns &&
               manualDns == o.manualDns && ipGroup == o.ipGroup && dnsGroup == o.dnsGroup;
    }
};
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "ip " << (s.dhcpIp ? "auto" : "") << (s.manualIp ? "manual" : "") << " dns "
               << (s.dhcpDns ? "auto" : "") << (s.manualDns ? "manual" : "") << " groups "
               << s.ipGroup << s.dnsGroup;
}
// The expected states: all automatic, all manual, and an address from DHCP with fixed name
// servers. None pairs a fixed address with servers from DHCP, since the radio-button test expects
// the dialog to avoid that state.
const Shown kAllAutomatic = {true, false, true, false, false, false};
const Shown kAllManual = {false, true, false, true, true, true};
const Shown kManualDnsOnly = {true, false, false, true, false, true};

Shown ShownBy(wxWindow* d) {
    auto radio = [d](const char* name) { return Find<wxRadioButton>(d, name)->GetValue(); };
    // Checks that a group's labels and fields are either all enabled or all disabled. A mixed
    // group records a failure and counts as disabled, because all is then false.
    auto enabled = [d](std::initializer_list<const char*> names) {
        bool all = true, none = true;
        for (const char* name : names) {
            const bool on = Find<wxWindow>(d, name)->IsEnabled();
            all = all && on;
            none = none && !on;
        }
        EXPECT_TRUE(all || none) << "a group is enabled or disabled as a whole";
        return all;
    };
    return {radio("ID_RADIOBUTTON_DHCP_IP"),
            radio("ID_RADIOBUTTON_MANUAL_IP"),
            radio("ID_RADIOBUTTON_DHCP_DNS"),
            radio("ID_RADIOBUTTON_MANUAL_DNS"),
            enabled({"ID_STATICTEXT2", "ID_TEXTCTRL_IP", "ID_STATICTEXT3", "ID_TEXTCTRL_NETWORK_MASK",
                     "ID_STATICTEXT4", "ID_TEXTCTRL_GATEWAY"}),
            enabled({"ID_STATICTEXT5", "ID_TEXTCTRL_PRIMARY_DNS", "ID_STATICTEXT6", "ID_TEXTCTRL_SECOND_DNS"})};
}

wxString Field(wxWindow* d, const char* name) {
    return Find<wxTextCtrl>(d, name)->GetValue();
}
void Type(wxWindow* d, const char* name, const wxString& text) {
    // ChangeValue sets the text without sending a text-change event. The dialog sees the value
    // only when it reads the field, as it does on Save or Apply.
    Find<wxTextCtrl>(d, name)->ChangeValue(text);
}

std::vector<std::string> Profiles(wxWindow* d) {
    std::vector<std::string> names;
    for (const wxString& name : Find<wxListBox>(d, "ID_LISTBOX_PROFILE")->GetStrings())
        names.push_back(name.utf8_string());
    return names;
}
wxString SelectedProfile(wxWindow* d) {
    return Find<wxListBox>(d, "ID_LISTBOX_PROFILE")->GetStringSelection();
}
void SelectProfile(wxWindow* d, const wxString& name) {
    // Setting the selection from code sends no event, so wxEVT_LISTBOX is sent by hand to make the
    // dialog load the profile. The ASSERT ends the helper if the name is not listed.
    auto* list = Find<wxListBox>(d, "ID_LISTBOX_PROFILE");
    ASSERT_TRUE(list->SetStringSelection(name));
    Send(list, wxEVT_LISTBOX, list->GetSelection());
}

// A configurator that hands every step on an adapter to `step`; emptying
// the resolver's cache, which names none, succeeds.
AdapterConfiguratorFactory EachStepTo(std::function<platform::StepResult(const wxString& adapter)> step) {
    // The ToolWaits handed in is ignored. Each step that names an adapter returns whatever step
    // returns. FlushDnsCache answers Done without calling step, so a recording step sees only the
    // adapter steps.
    return [step](std::shared_ptr<platform::ToolWaits>) {
        struct Steps : platform::AdapterConfigurator {
            using Result = platform::StepResult;
            explicit Steps(std::function<Result(const wxString&)> step) : step(std::move(step)) {}
            Result SetAdapterAddress(const wxString& a, const wxString&, const wxString&) override { return step(a); }
            Result SetAdapterGateway(const wxString& a, const wxString&) override { return step(a); }
            Result SetAdapterDhcp(const wxString& a, bool) override { return step(a); }
            Result SetAdapterDns(const wxString& a, const wxString&, const wxString&) override { return step(a); }
            Result NotifyDhcpChange(const wxString& a, bool, const wxString&, const wxString&, DhcpAction) override {
                return step(a);
            }
            Result FlushDnsCache() override { return Result::Done(); }
            Result ReleaseLease(const wxString& a) override { return step(a); }
            std::function<Result(const wxString&)> step;
        };
        return std::unique_ptr<platform::AdapterConfigurator>(new Steps(step));
    };
}

class IpChanger : public DialogNamespace {
protected:
    void SetUp() override {
        // Two adapters with distinct descriptions. The opening test expects the first
        // description's " - Packet Scheduler Miniport" part to be dropped.
        MakeAdapters({{"tvd0", "Fast Ethernet Adapter - Packet Scheduler Miniport"}, {"tvd1", "Gigabit Controller"}});
    }
    // Configures nothing: any step of Apply or Release fails the test.
    AdapterConfigRunner& Refusing() {
        // For tests that expect nothing to be configured. Any call records a failure and reports
        // the step as failed.
        return Runner(EachStepTo([](const wxString&) {
            ADD_FAILURE() << "nothing may be configured here";
            return platform::StepResult::Failed("refused");
        }));
    }
};

}  // namespace

TEST_F(IpChanger, opening_creates_DEFAULT_for_the_first_adapter_and_shows_it) {
    ASSERT_FALSE(wxFileName::FileExists("brannoc.ini"));
    lumatrelwDialog dialog(nullptr, adapters_, Refusing());

    EXPECT_EQ("Lumatrel", dialog.GetTitle());
    // With no profile file, opening writes DEFAULT for the first adapter with both DHCP flags set
    // and the shortened description.
    EXPECT_EQ("[DEFAULT]\nADAPTER_DESC=Fast Ethernet Adapter\nDHCP_IP=1\nDHCP_DNS=1\n",
              ReadFileBytes("brannoc.ini"));
    EXPECT_EQ(std::vector<std::string>{"DEFAULT"}, Profiles(&dialog));
    EXPECT_EQ("DEFAULT", SelectedProfile(&dialog));
    auto* adapterBox = Find<wxBitmapComboBox>(&dialog, "ID_BITMAP_COMBOBOX_ADAPTER");
    // The box lists two entries per adapter, so entry 2 is the second adapter. Entry 0 is selected
    // at opening.
    EXPECT_EQ((std::vector<std::string>{"Fast Ethernet Adapter", "tvd0p", "Gigabit Controller", "tvd1p"}),
              [&] {
                  std::vector<std::string> entries;
                  for (const wxString& entry : adapterBox->GetStrings()) entries.push_back(entry.utf8_string());
                  return entries;
              }());
    EXPECT_EQ(0, adapterBox->GetSelection());
    EXPECT_EQ(kAllAutomatic, ShownBy(&dialog));
    EXPECT_FALSE(Find<wxButton>(&dialog, "ID_BUTTON_ABOUT")->IsShown());
    for (const char* name : {"ID_BUTTON_NEW_PROFILE", "ID_BUTTON_DELETE_PROFILE", "ID_BUTTON_SAVE_PROFILE",
                             "ID_BUTTON_SUBMIT", "ID_BUTTON_RELEASE_IP", "ID_BUTTON_EXIT", "ID_STATICLINE2"})
        EXPECT_TRUE(Find<wxWindow>(&dialog, name)->IsShown()) << name;
    EXPECT_EQ(wxSize(176, 351), Find<wxListBox>(&dialog, "ID_LISTBOX_PROFILE")->GetMinSize());
}

TEST_F(IpChanger, profiles_load_with_their_adapter_and_a_fixed_address_brings_fixed_servers) {
    // The file lists office, Home and Lab in that order. The dialog shows them sorted and opens on
    // the first one, Home.
    ASSERT_TRUE(WriteFileBytes("brannoc.ini",
                               "[office]\nADAPTER_DESC=gigabit controller\nDHCP_IP=0\nDHCP_DNS=1\n"
                               "IP=10.0.0.7\nNETWORKMASK=255.0.0.0\nGATEWAY=10.0.0.1\n"
                               "[Home]\nADAPTER_DESC=Fast Ethernet Adapter\nDHCP_IP=1\nDHCP_DNS=0\nDNS1=192.168.0.1\n"
                               "[Lab]\nADAPTER_DESC=No Such Adapter\n"));
    lumatrelwDialog dialog(nullptr, adapters_, Refusing());
    EXPECT_EQ((std::vector<std::string>{"Home", "Lab", "office"}), Profiles(&dialog));
    EXPECT_EQ("Home", SelectedProfile(&dialog));
    // Home has DHCP_IP=1 and DHCP_DNS=0, hence kManualDnsOnly. It has no DNS2 key, so the second
    // server field shows 0.0.0.0.
    EXPECT_EQ(kManualDnsOnly, ShownBy(&dialog));
    EXPECT_EQ("192.168.0.1", Field(&dialog, "ID_TEXTCTRL_PRIMARY_DNS"));
    EXPECT_EQ("0.0.0.0", Field(&dialog, "ID_TEXTCTRL_SECOND_DNS"));

    SelectProfile(&dialog, "office");
    auto* adapterBox = Find<wxBitmapComboBox>(&dialog, "ID_BITMAP_COMBOBOX_ADAPTER");
    EXPECT_EQ("Gigabit Controller", adapterBox->GetValue()) << "found without regard to case";
    EXPECT_EQ(kAllManual, ShownBy(&dialog)) << "DHCP_DNS=1 is overruled by the fixed address";
    EXPECT_EQ("10.0.0.7", Field(&dialog, "ID_TEXTCTRL_IP"));
    EXPECT_EQ("255.0.0.0", Field(&dialog, "ID_TEXTCTRL_NETWORK_MASK"));
    EXPECT_EQ("10.0.0.1", Field(&dialog, "ID_TEXTCTRL_GATEWAY"));
    EXPECT_EQ("0.0.0.0", Field(&dialog, "ID_TEXTCTRL_PRIMARY_DNS")) << "the file's default";

    // An unknown adapter leaves the selection; automatic groups keep their texts.
    SelectProfile(&dialog, "Lab");
    EXPECT_EQ("Gigabit Controller", adapterBox->GetValue());
    EXPECT_EQ(kAllAutomatic, ShownBy(&dialog));
    EXPECT_EQ("10.0.0.7", Field(&dialog, "ID_TEXTCTRL_IP"));
}

TEST_F(IpChanger, the_radio_buttons_keep_address_and_servers_together) {
    lumatrelwDialog dialog(nullptr, adapters_, Refusing());
    const struct {
        const char* click;
        Shown after;
    } steps[] = {
        {"ID_RADIOBUTTON_MANUAL_DNS", kManualDnsOnly},  // fixed servers alone are fine
        {"ID_RADIOBUTTON_DHCP_DNS", kAllAutomatic},
        {"ID_RADIOBUTTON_MANUAL_IP", kAllManual},       // a fixed address brings fixed servers
        {"ID_RADIOBUTTON_DHCP_IP", kManualDnsOnly},     // the servers stay fixed
        {"ID_RADIOBUTTON_MANUAL_IP", kAllManual},
        {"ID_RADIOBUTTON_DHCP_DNS", kAllAutomatic},     // servers from DHCP need an address from DHCP
    };
    // Each click goes through Choose, and the coupling is checked after it. A step's expected
    // state therefore depends on the steps before it.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.click);
        Choose(&dialog, step.click);
        EXPECT_EQ(step.after, ShownBy(&dialog));
    }
}

TEST_F(IpChanger, save_writes_what_is_shown_and_keeps_earlier_addresses) {
    lumatrelwDialog dialog(nullptr, adapters_, Refusing());
    // Entry 2 is Gigabit Controller, the second adapter's first entry.
    Find<wxBitmapComboBox>(&dialog, "ID_BITMAP_COMBOBOX_ADAPTER")->SetSelection(2);
    Choose(&dialog, "ID_RADIOBUTTON_MANUAL_IP");
    Type(&dialog, "ID_TEXTCTRL_IP", "192.168.10.20");
    Type(&dialog, "ID_TEXTCTRL_NETWORK_MASK", "255.255.255.0");
    Type(&dialog, "ID_TEXTCTRL_GATEWAY", "192.168.10.1");
    Type(&dialog, "ID_TEXTCTRL_PRIMARY_DNS", "192.168.10.1");
    Type(&dialog, "ID_TEXTCTRL_SECOND_DNS", "");
    Click(&dialog, "ID_BUTTON_SAVE_PROFILE");
    // An empty second server is written as DNS2 with an empty value, not left out.
    EXPECT_EQ("[DEFAULT]\nADAPTER_DESC=Gigabit Controller\nDHCP_IP=0\nDHCP_DNS=0\n"
              "IP=192.168.10.20\nNETWORKMASK=255.255.255.0\nGATEWAY=192.168.10.1\nDNS1=192.168.10.1\nDNS2=\n",
              ReadFileBytes("brannoc.ini"));

    // Choosing servers from DHCP also switches the address to DHCP. The second save still keeps
    // IP, mask, gateway and servers from the first.
    Choose(&dialog, "ID_RADIOBUTTON_DHCP_DNS");
    Click(&dialog, "ID_BUTTON_SAVE_PROFILE");
    EXPECT_EQ("[DEFAULT]\nADAPTER_DESC=Gigabit Controller\nDHCP_IP=1\nDHCP_DNS=1\n"
              "IP=192.168.10.20\nNETWORKMASK=255.255.255.0\nGATEWAY=192.168.10.1\nDNS1=192.168.10.1\nDNS2=\n",
              ReadFileBytes("brannoc.ini"));
    // A second dialog reads DEFAULT back from the file, where both DHCP flags are now 1.
    lumatrelwDialog reopened(nullptr, adapters_, Refusing());
    EXPECT_EQ(kAllAutomatic, ShownBy(&reopened));
}

TEST_F(IpChanger, new_profile_takes_the_shown_values_at_the_next_save) {
    lumatrelwDialog dialog(nullptr, adapters_, Refusing());
    Choose(&dialog, "ID_RADIOBUTTON_MANUAL_DNS");
    Type(&dialog, "ID_TEXTCTRL_PRIMARY_DNS", "10.1.1.1");
    {
        // Each ModalRecorder covers one click on New. This one records only the name question.
        ModalRecorder user(wxID_OK);
        AnswerName(user, "Office");
        Click(&dialog, "ID_BUTTON_NEW_PROFILE");
        ASSERT_EQ(1u, user.shown.size());
        EXPECT_EQ("New profile", user.shown[0].caption);
    }
    EXPECT_EQ((std::vector<std::string>{"DEFAULT", "Office"}), Profiles(&dialog));
    EXPECT_EQ("Office", SelectedProfile(&dialog));
    EXPECT_EQ(kManualDnsOnly, ShownBy(&dialog)) << "nothing is loaded";
    EXPECT_EQ((std::vector<wxString>{"DEFAULT"}), [] {
        const wxArrayString names = IpProfileFile().Names();
        return std::vector<wxString>(names.begin(), names.end());
    }()) << "nothing is written yet";
    Click(&dialog, "ID_BUTTON_SAVE_PROFILE");
    IpProfile office;
    ASSERT_TRUE(IpProfileFile().Read("Office", office));
    EXPECT_FALSE(office.dhcpDns);
    EXPECT_EQ("10.1.1.1", office.dns1);

    // Each case gives an answer, the button that ends the question, and the list, selection and
    // message count expected after it. An existing name, compared regardless of case, selects that
    // profile without a message. A cancelled question changes nothing. A name with a slash, a line
    // break or brackets is refused with one message. An empty name is added and selected.
    const struct {
        const char* answer;
        int button;
        std::vector<std::string> profiles;
        const char* selected;
        size_t messages;
    } cases[] = {
        {"default", wxID_OK, {"DEFAULT", "Office"}, "DEFAULT", 0},  // the one there already
        {"Lab", wxID_CANCEL, {"DEFAULT", "Office"}, "DEFAULT", 0},
        {"a/b", wxID_OK, {"DEFAULT", "Office"}, "DEFAULT", 1},      // would be a nested group
        {"Home\nOffice", wxID_OK, {"DEFAULT", "Office"}, "DEFAULT", 1},  // a pasted line break
        {"[Lab]", wxID_OK, {"DEFAULT", "Office"}, "DEFAULT", 1},
        {"", wxID_OK, {"DEFAULT", "Office", ""}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        ModalRecorder user(c.button);
        AnswerName(user, c.answer);
        Click(&dialog, "ID_BUTTON_NEW_PROFILE");
        EXPECT_EQ(c.profiles, Profiles(&dialog));
        EXPECT_EQ(c.selected, SelectedProfile(&dialog));
        // The name question is always the first recorded dialog, and a refusal adds one message
        // box after it.
        ASSERT_EQ(1 + c.messages, user.shown.size());
        if (c.messages) {
            EXPECT_TRUE(user.shown[1].messageBox);
        }
    }
    // The empty name saves outside any group and is gone at the next opening.
    Click(&dialog, "ID_BUTTON_SAVE_PROFILE");
    // find returning 0 means the file now starts with ADAPTER_DESC=, a key that sits outside every
    // group.
    EXPECT_EQ(0u, ReadFileBytes("brannoc.ini").find("ADAPTER_DESC=")) << ReadFileBytes("brannoc.ini");
    lumatrelwDialog reopened(nullptr, adapters_, Refusing());
    EXPECT_EQ((std::vector<std::string>{"DEFAULT", "Office"}), Profiles(&reopened));
}

TEST_F(IpChanger, delete_removes_the_profile_and_selects_the_one_before) {
    // Three profiles with no adapter description, so selecting one leaves the adapter box as it
    // is.
    ASSERT_TRUE(WriteFileBytes("brannoc.ini", "[A]\nDHCP_IP=1\n[B]\nDHCP_IP=1\n[C]\nDHCP_IP=1\n"));
    lumatrelwDialog dialog(nullptr, adapters_, Refusing());
    const struct {
        const char* select;
        std::vector<std::string> left;
        const char* selected;
    } steps[] = {
        {"B", {"A", "C"}, "A"},
        {"A", {"C"}, "C"},  // the first goes: the new first is selected
        {"C", {}, ""},
    };
    // Each pass deletes the selected profile, then checks that the list and the group names in the
    // file agree.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.select);
        SelectProfile(&dialog, step.select);
        Click(&dialog, "ID_BUTTON_DELETE_PROFILE");
        EXPECT_EQ(step.left, Profiles(&dialog));
        EXPECT_EQ(step.selected, SelectedProfile(&dialog));
        std::vector<std::string> inFile;
        for (const wxString& name : IpProfileFile().Names()) inFile.push_back(name.utf8_string());
        EXPECT_EQ(step.left, inFile);
    }
    Click(&dialog, "ID_BUTTON_DELETE_PROFILE");  // nothing selected: nothing happens
    lumatrelwDialog reopened(nullptr, adapters_, Refusing());
    EXPECT_EQ(std::vector<std::string>{}, Profiles(&reopened)) << "no DEFAULT for a file that exists";
}

TEST_F(IpChanger, apply_without_an_adapter_saves_and_says_so) {
    // With no adapters, opening still writes DEFAULT, with an empty description.
    lumatrelwDialog dialog(nullptr, {}, Refusing());
    EXPECT_EQ("[DEFAULT]\nADAPTER_DESC=\nDHCP_IP=1\nDHCP_DNS=1\n", ReadFileBytes("brannoc.ini"));
    Choose(&dialog, "ID_RADIOBUTTON_MANUAL_IP");
    Type(&dialog, "ID_TEXTCTRL_IP", "10.0.0.9");
    ModalRecorder user;
    // Apply saves the shown values first, then reports the missing adapter in one message box.
    Click(&dialog, "ID_BUTTON_SUBMIT");
    ASSERT_EQ(1u, user.shown.size());
    EXPECT_TRUE(user.shown[0].messageBox);
    EXPECT_EQ("Message", user.shown[0].caption);
    EXPECT_EQ("Can't find adapter!", user.shown[0].message);
    IpProfile saved;
    ASSERT_TRUE(IpProfileFile().Read("DEFAULT", saved));
    EXPECT_EQ("10.0.0.9", saved.ip) << "saved before the adapter was looked for";

    Click(&dialog, "ID_BUTTON_RELEASE_IP");
    EXPECT_EQ(1u, user.shown.size()) << "release without an adapter says nothing";
}

TEST_F(IpChanger, apply_configures_the_adapter_and_says_nothing_when_all_steps_succeed) {
    // SystemConfigurators makes the real changes, here to tvd0 inside the test's own network
    // namespace.
    lumatrelwDialog dialog(nullptr, adapters_, Runner(SystemConfigurators()));
    Choose(&dialog, "ID_RADIOBUTTON_MANUAL_IP");
    Type(&dialog, "ID_TEXTCTRL_IP", "10.88.0.20");
    Type(&dialog, "ID_TEXTCTRL_NETWORK_MASK", "255.255.0.0");
    Type(&dialog, "ID_TEXTCTRL_GATEWAY", "10.88.0.1");
    Type(&dialog, "ID_TEXTCTRL_PRIMARY_DNS", "10.88.0.53");
    ModalRecorder user;
    Click(&dialog, "ID_BUTTON_SUBMIT");
    // Apply runs in the background, so the results are read only after WaitUntilIdle reports that
    // it has ended.
    ASSERT_TRUE(WaitUntilIdle(&dialog));
    // The streamed message is evaluated only when the expectation fails, that is when shown is not
    // empty, so element 0 exists then.
    EXPECT_TRUE(user.shown.empty()) << user.shown[0].message;
    EXPECT_EQ("The profile was applied to the adapter.", Find<wxStaticText>(&dialog, "ID_STATICTEXT_STATUS")->GetLabel());
    EXPECT_EQ(std::vector<std::string>{"10.88.0.20/16"}, Addresses("tvd0"));
    EXPECT_NE(std::string::npos, ReadFileBytes("/etc/resolv.conf").find("nameserver 10.88.0.53\n"));
}

TEST_F(IpChanger, close_ends_the_dialog_and_drops_a_leftover_backup) {
    lumatrelwDialog dialog(nullptr, adapters_, Refusing());
    // The dialog is shown so that hiding on Exit can be observed. The backup file is created after
    // opening, so only the close could have removed it.
    dialog.Show();
    ASSERT_TRUE(WriteFileBytes("brannoc.bak", "[Old]\n"));
    Click(&dialog, "ID_BUTTON_EXIT");
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_FALSE(wxFileName::FileExists("brannoc.bak"));
    EXPECT_TRUE(wxFileName::FileExists("brannoc.ini"));
}

namespace {

// Records the adapter each step is for; every step succeeds.
AdapterConfiguratorFactory Recording(std::vector<std::string>& adapters) {
    return EachStepTo([&adapters](const wxString& adapter) {
        adapters.push_back(adapter.utf8_string());
        return platform::StepResult::Done();
    });
}

std::vector<std::string> AdapterEntries(wxWindow* d) {
    std::vector<std::string> entries;
    for (const wxString& entry : Find<wxBitmapComboBox>(d, "ID_BITMAP_COMBOBOX_ADAPTER")->GetStrings())
        entries.push_back(entry.utf8_string());
    return entries;
}

class SharedDescription : public DialogNamespace {};

}  // namespace

TEST_F(SharedDescription, adapters_of_one_description_are_told_apart_and_the_picked_one_is_configured) {
    // Two adapters with the same description.
    MakeAdapters({{"tvd0", "LAN"}, {"tvd1", "LAN"}});
    std::vector<std::string> configured;
    {
        lumatrelwDialog dialog(nullptr, adapters_, Runner(Recording(configured)));
        // The shared description is made distinct by adding each device name in parentheses.
        EXPECT_EQ((std::vector<std::string>{"LAN (tvd0)", "tvd0p", "LAN (tvd1)", "tvd1p"}), AdapterEntries(&dialog));
        Find<wxBitmapComboBox>(&dialog, "ID_BITMAP_COMBOBOX_ADAPTER")->SetSelection(2);
        ModalRecorder user;
        Click(&dialog, "ID_BUTTON_SUBMIT");
        ASSERT_TRUE(WaitUntilIdle(&dialog));
        Click(&dialog, "ID_BUTTON_RELEASE_IP");
        ASSERT_TRUE(WaitUntilIdle(&dialog));
        EXPECT_TRUE(user.shown.empty());
    }
    // Recording sees only adapter steps, and all six were for tvd1, the adapter at entry 2.
    EXPECT_EQ(std::vector<std::string>(6, "tvd1"), configured) << "five steps of Apply and the release";
    IpProfile saved;
    ASSERT_TRUE(IpProfileFile().Read("DEFAULT", saved));
    // DEFAULT stores the description with the device name added, which fits one adapter only.
    EXPECT_EQ("LAN (tvd1)", saved.adapterDescription);

    // Reopened, each profile finds its adapter; one saved while the
    // description was the first adapter's alone finds that one.
    ASSERT_TRUE(WriteFileBytes("brannoc.ini", "[First]\nADAPTER_DESC=lan\n[Second]\nADAPTER_DESC=LAN (tvd1)\n"));
    lumatrelwDialog reopened(nullptr, adapters_, Runner(Recording(configured)));
    auto* adapterBox = Find<wxBitmapComboBox>(&reopened, "ID_BITMAP_COMBOBOX_ADAPTER");
    // First's lowercase "lan" matches the first adapter regardless of case, so opening selects
    // entry 0.
    EXPECT_EQ(0, adapterBox->GetSelection());
    SelectProfile(&reopened, "Second");
    EXPECT_EQ(2, adapterBox->GetSelection());
    SelectProfile(&reopened, "First");
    EXPECT_EQ(0, adapterBox->GetSelection());
}

// ---- While a tool hangs ------------------------------------------------------

namespace {

// The upper bound for every wait on the held tool. Only a fault makes a wait reach it.
constexpr auto kBound = std::chrono::seconds(30);

class HeldTool : public DialogNamespace {
protected:
    void SetUp() override {
        MakeAdapters({{"tvh0", "Office LAN"}});
        // nmcli, for a device of NetworkManager's that is not connected:
        // "device connect" waits for the test's answer (see held-nmcli.sh).
        bin_ = folder_.File("held");
        ASSERT_TRUE(wxMkdir(bin_));
        ASSERT_TRUE(wxCopyFile(TESSIVAR_HELD_NMCLI, bin_ + "/nmcli"));
        ASSERT_EQ(0, chmod((bin_ + "/nmcli").fn_str(), 0755));
        ASSERT_EQ(0, mkfifo((bin_ + "/hold").fn_str(), 0600));
    }

    void TearDown() override {
        // A test that failed half-way leaves no stand-in waiting, and the
        // thread that waits for it reaps it before the children are counted.
        const int pid = HeldPid();
        // The pid is read before answering, because the answer lets the tool end. A pid of 0 means
        // the tool never started, and the wait below then passes at once.
        if (HeldRuns()) Answer("failed");
        EXPECT_TRUE(WaitFor([pid] { return pid == 0 || !wxDirExists(wxString::Format("/proc/%d", pid)); }, kBound));
        DialogNamespace::TearDown();
    }

    // The system's configurator with the stand-in as its only tool: nothing
    // else could touch the adapter.
    AdapterConfiguratorFactory HeldConfigurators() {
        platform::AdapterToolSetup setup;
        setup.searchPath = {bin_};
        setup.resolved = platform::AdapterToolSetup::Resolved::Ignore;
        setup.leaseFolder = setup.pidFolder = folder_.Path();
        // searchPath holds only bin_, so the nmcli copied there is the one the configurator runs.
        // Lease and pid files go to the test's folder.
        return AdapterConfigRunner::SystemConfigurators(setup);
    }

    int HeldPid() const {
        const std::string text = ReadFileBytes(bin_ + "/held.pid");
        // held.pid is missing or empty until the tool has started, and then reads as 0.
        return text.empty() ? 0 : std::stoi(text);
    }
    // Whether "device connect" waits for the answer.
    bool HeldRuns() const {
        const std::string stat = ReadFileBytes(wxString::Format("/proc/%d/stat", HeldPid()));
        // The command name in /proc/<pid>/stat sits in parentheses and may itself contain ')' or
        // spaces, so the last ')' is used. The state letter follows one space later, and Z, a
        // finished process not yet reaped, counts as not running.
        const size_t nameEnd = stat.rfind(')');
        return HeldPid() > 0 && nameEnd != std::string::npos && stat.compare(nameEnd + 2, 1, "Z") != 0;
    }
    bool WaitUntilHeld() const {
        return WaitFor([this] { return HeldRuns(); }, kBound);
    }
    void Answer(const std::string& word) {
        int fd = -1;
        // Opening a FIFO for writing without blocking fails until a reader has it open, so the
        // open is retried until the tool listens. O_CLOEXEC keeps the descriptor out of processes
        // started meanwhile.
        ASSERT_TRUE(WaitFor([&] { return (fd = open((bin_ + "/hold").fn_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
                            kBound));
        const std::string line = word + "\n";
        EXPECT_EQ(static_cast<ssize_t>(line.size()), write(fd, line.data(), line.size()));
        close(fd);
    }
    std::vector<std::string> Calls() const {
        std::vector<std::string> calls;
        // calls.log holds one call per line. '\0' as wxSplit's escape means no character escapes a
        // split, and blank lines, such as the one after the final newline, are dropped.
        for (const wxString& line : wxSplit(wxString::FromUTF8(ReadFileBytes(bin_ + "/calls.log")), '\n', '\0'))
            if (!line.empty()) calls.push_back(line.utf8_string());
        return calls;
    }
    size_t Count(const std::string& call) const {
        const std::vector<std::string> calls = Calls();
        return static_cast<size_t>(std::count(calls.begin(), calls.end(), call));
    }

    wxString bin_;
};

wxString Status(wxWindow* d) {
    return Find<wxStaticText>(d, "ID_STATICTEXT_STATUS")->GetLabel();
}

// Which of Save, Apply and Release take a click.
std::vector<bool> RequestButtons(wxWindow* d) {
    // The order is Save, Apply, Release. kWorking expects all three disabled while a request runs.
    std::vector<bool> enabled;
    for (const char* name : {"ID_BUTTON_SAVE_PROFILE", "ID_BUTTON_SUBMIT", "ID_BUTTON_RELEASE_IP"})
        enabled.push_back(Find<wxWindow>(d, name)->IsEnabled());
    return enabled;
}
const std::vector<bool> kIdle{true, true, true};
const std::vector<bool> kWorking{false, false, false};

void TypeFixedProfile(wxWindow* d) {
    Choose(d, "ID_RADIOBUTTON_MANUAL_IP");
    Type(d, "ID_TEXTCTRL_IP", "10.99.0.20");
    Type(d, "ID_TEXTCTRL_NETWORK_MASK", "255.255.255.0");
    Type(d, "ID_TEXTCTRL_GATEWAY", "10.99.0.1");
    Type(d, "ID_TEXTCTRL_PRIMARY_DNS", "10.99.0.53");
}

// One nmcli call as calls.log records it, with the arguments joined by '|'.
const char kConnect[] = "nmcli|device|connect|tvh0";

}  // namespace

TEST_F(HeldTool, apply_leaves_the_dialog_taking_input_shows_that_it_works_and_tells_how_it_ended) {
    lumatrelwDialog dialog(nullptr, adapters_, Runner(HeldConfigurators()));
    TypeFixedProfile(&dialog);
    ModalRecorder user;
    Click(&dialog, "ID_BUTTON_SUBMIT");
    // The click has returned while nmcli still waits for the device.
    ASSERT_TRUE(WaitUntilHeld());
    EXPECT_EQ("Applying the profile to the adapter...", Status(&dialog));
    EXPECT_EQ(kWorking, RequestButtons(&dialog));
    // While the request runs, the dialog carries a busy cursor. Back at idle it has none, so IsOk
    // is false.
    EXPECT_TRUE(dialog.GetCursor().IsOk()) << "a busy pointer";
    for (const char* name : {"ID_BUTTON_NEW_PROFILE", "ID_BUTTON_DELETE_PROFILE", "ID_BUTTON_EXIT"})
        EXPECT_TRUE(Find<wxWindow>(&dialog, name)->IsEnabled()) << name;

    // The dialog takes input meanwhile; Apply and Release, however they
    // come, start nothing and save nothing.
    Choose(&dialog, "ID_RADIOBUTTON_DHCP_DNS");
    EXPECT_EQ(kAllAutomatic, ShownBy(&dialog));
    // The fixed profile was saved when Apply started. The later Choose is never saved, because the
    // repeated Apply and Release start nothing.
    const std::string saved = ReadFileBytes("brannoc.ini");
    EXPECT_NE(std::string::npos, saved.find("IP=10.99.0.20\n")) << saved;
    Click(&dialog, "ID_BUTTON_SUBMIT");
    Click(&dialog, "ID_BUTTON_RELEASE_IP");
    EXPECT_EQ(saved, ReadFileBytes("brannoc.ini"));
    EXPECT_EQ(1u, Count(kConnect));
    EXPECT_EQ(0u, Count("nmcli|device|disconnect|tvh0"));

    Answer("up");
    ASSERT_TRUE(WaitUntilIdle(&dialog));
    EXPECT_TRUE(user.shown.empty()) << user.shown[0].message;
    EXPECT_EQ("The profile was applied to the adapter.", Status(&dialog));
    EXPECT_EQ(kIdle, RequestButtons(&dialog));
    EXPECT_FALSE(dialog.GetCursor().IsOk());
    const std::vector<std::string> calls = Calls();
    ASSERT_LE(2u, calls.size());
    EXPECT_EQ("nmcli|device|reapply|tvh0", calls.back());
    EXPECT_NE(std::string::npos, calls[calls.size() - 2].find("|ipv4.addresses|10.99.0.20/24|")) << calls[calls.size() - 2];

    // Released, the device is down again; an Apply whose device does not
    // come up says which step failed and why.
    Click(&dialog, "ID_BUTTON_RELEASE_IP");
    ASSERT_TRUE(WaitUntilIdle(&dialog));
    EXPECT_EQ("The IP address was released.", Status(&dialog));
    EXPECT_EQ(1u, Count("nmcli|device|disconnect|tvh0"));
    // The dialog still shows the automatic choice made during the first Apply, so the fixed values
    // are entered again before the second.
    TypeFixedProfile(&dialog);
    Click(&dialog, "ID_BUTTON_SUBMIT");
    ASSERT_TRUE(WaitUntilHeld());
    // "timeout" makes the connect step fail. The message names the failed step together with the
    // tool's error text.
    Answer("timeout");
    ASSERT_TRUE(WaitUntilIdle(&dialog));
    ASSERT_EQ(1u, user.shown.size());
    EXPECT_EQ("Message", user.shown[0].caption);
    EXPECT_EQ("These steps did not succeed:\n\nApply the settings to the adapter: Error: Connection activation "
              "failed: (5) IP configuration could not be reserved.",
              user.shown[0].message);
    EXPECT_EQ("The profile was not applied completely.", Status(&dialog));
}

TEST_F(HeldTool, a_closed_dialog_leaves_its_request_running_and_hears_nothing_of_it) {
    // One runner outlives the three dialogs below, so a request started by one is seen by the
    // next.
    AdapterConfigRunner& runner = Runner(HeldConfigurators());
    {
        lumatrelwDialog dialog(nullptr, adapters_, runner);
        // As the user would: Apply, then Close while nmcli waits. A bound
        // that only a fault meets closes it anyway.
        const auto deadline = std::chrono::steady_clock::now() + kBound;
        wxTimer watch;
        // Fires every 20 ms inside ShowModal's loop. Once the tool waits, or the bound has passed,
        // it stops itself and clicks Exit.
        watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (!HeldRuns() && std::chrono::steady_clock::now() < deadline) return;
            watch.Stop();
            Click(&dialog, "ID_BUTTON_EXIT");
        });
        // CallAfter defers Apply until the modal loop runs, so the click happens while ShowModal
        // is active, as a user's would.
        dialog.CallAfter([&] {
            Click(&dialog, "ID_BUTTON_SUBMIT");
            watch.Start(20);
        });
        EXPECT_EQ(wxID_CLOSE, dialog.ShowModal());
        EXPECT_TRUE(HeldRuns()) << "closing waits for no tool";
    }

    // Opened again, the dialog shows the request that runs and starts no other.
    {
        lumatrelwDialog reopened(nullptr, adapters_, runner);
        EXPECT_EQ(kWorking, RequestButtons(&reopened));
        EXPECT_EQ("Applying the profile to the adapter...", Status(&reopened));
        ModalRecorder user;
        // The recorder is in place before the answer, so the ended request's message is caught.
        Answer("timeout");
        ASSERT_TRUE(WaitUntilIdle(&reopened));
        ASSERT_EQ(1u, user.shown.size()) << "the outcome reaches the dialog that is open";
        EXPECT_TRUE(user.shown[0].message.StartsWith("These steps did not succeed:")) << user.shown[0].message;
        EXPECT_EQ(kIdle, RequestButtons(&reopened));
    }

    // Closed and gone before its request ends, a dialog is told nothing.
    {
        lumatrelwDialog dialog(nullptr, adapters_, runner);
        Click(&dialog, "ID_BUTTON_SUBMIT");
        ASSERT_TRUE(WaitUntilHeld());
        Click(&dialog, "ID_BUTTON_EXIT");
    }
    ModalRecorder user;
    Answer("timeout");
    ASSERT_TRUE(WaitFor([&] { return !runner.Running(); }, kBound));
    EXPECT_TRUE(user.shown.empty());
    // connect was called twice, once by the first dialog and once by the third. The reopened
    // dialog started none.
    EXPECT_EQ(2u, Count(kConnect));
}

TEST_F(HeldTool, the_end_of_the_program_leaves_a_request_behind_without_waiting_for_its_tool) {
    // Created here rather than through Runner, so reset can destroy the runner while its request
    // still waits.
    auto runner = std::make_unique<AdapterConfigRunner>(HeldConfigurators());
    {
        lumatrelwDialog dialog(nullptr, adapters_, *runner);
        Click(&dialog, "ID_BUTTON_SUBMIT");
        ASSERT_TRUE(WaitUntilHeld());
    }
    runner.reset();
    EXPECT_TRUE(HeldRuns()) << "the runner went without waiting for nmcli";
    // The tool ends after the runner has gone; its thread takes it back and
    // reports to nobody.
    const int pid = HeldPid();
    Answer("up");
    EXPECT_TRUE(WaitFor([pid] { return !wxDirExists(wxString::Format("/proc/%d", pid)); }, kBound));
}
