// The IP profile file against real files in a temporary folder: its order,
// defaults, what a save keeps, odd content, and what an interrupted rewrite
// leaves behind.
#include "network/IpProfileFile.h"

#include "FifoInPlace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <wx/filename.h>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// Each instance gets its own temporary folder. The members must stay in this order: ini and bak
// are built from dir, and file is built from both paths, because members are initialized in the
// order they are declared.
struct ProfileFolder {
    TempDir dir;
    wxString ini = dir.File("brannoc.ini");
    wxString bak = dir.File("brannoc.bak");
    IpProfileFile file{ini, bak};
};

// Turns the wxString names into UTF-8 std::string so that EXPECT_EQ can compare them with plain
// literal vectors and print both sides readably when they differ.
std::vector<std::string> Names(const IpProfileFile& file) {
    std::vector<std::string> names;
    for (const wxString& name : file.Names()) names.push_back(name.utf8_string());
    return names;
}

// Both DHCP flags are off, so a Save writes every fixed key. Only ip and dns1 change between
// tests. dns2 is empty to show that an empty value is still written, as "DNS2=".
IpProfile Fixed(const char* ip, const char* dns1) {
    IpProfile profile;
    profile.adapterDescription = "Fast Ethernet Adapter";
    profile.dhcpIp = false;
    profile.dhcpDns = false;
    profile.ip = ip;
    profile.networkMask = "255.255.255.0";
    profile.gateway = "192.168.10.1";
    profile.dns1 = dns1;
    profile.dns2 = "";
    return profile;
}

}  // namespace

TEST(ip_profiles, names_come_sorted_without_regard_to_case) {
    const struct {
        const char* name;
        std::string content;
        std::vector<std::string> names;
    } cases[] = {
        {"office before Home", "[office]\nDHCP_IP=1\n[Home]\nDHCP_IP=1\n", {"Home", "office"}},
        {"a group without keys", "[Empty]\n[Lab]\nDHCP_IP=0\n", {"Empty", "Lab"}},
        {"names differing in case are one", "[Office]\nIP=1.1.1.1\n[OFFICE]\nGATEWAY=2.2.2.2\n", {"Office"}},
        {"byte-order mark and UTF-8", "\xEF\xBB\xBF[B\xC3\xBCro]\nDHCP_IP=1\n", {"B\xC3\xBCro"}},
        {"keys outside any group", "IP=1.2.3.4\n", {}},
        {"binary", std::string("\x00\x01[Office]\n\xff\xfe\x00", 15), {}},
        {"empty", "", {}},
    };
    // Each case writes its own fresh folder, so no case sees a file left by another. The binary
    // case passes an explicit length so that its embedded zero bytes are kept rather than ending
    // the string.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFolder folder;
        ASSERT_TRUE(WriteFileBytes(folder.ini, c.content));
        EXPECT_EQ(c.names, Names(folder.file));
    }
}

TEST(ip_profiles, reading_fills_in_defaults_for_missing_keys) {
    ProfileFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder.ini,
                               "[Bare]\n"
                               "[Half]\nADAPTER_DESC=Gigabit Controller\nDHCP_IP=0\nIP=10.0.0.7\n"
                               "[Office]\nADAPTER_DESC=Fast Ethernet Adapter\nDHCP_IP=0\nDHCP_DNS=0\n"
                               "IP=192.168.10.20\nNETWORKMASK=255.255.255.0\nGATEWAY=192.168.10.1\n"
                               "DNS1=192.168.10.1\nDNS2=\n"));
    const struct {
        const char* name;  // looked up in another case than the file's
        const char* adapter;
        bool dhcpIp, dhcpDns;
        const char *ip, *mask, *gateway, *dns1, *dns2;
    } cases[] = {
        {"bare", "", true, true, "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"},
        {"HALF", "Gigabit Controller", false, true, "10.0.0.7", "0.0.0.0", "0.0.0.0", "0.0.0.0", "0.0.0.0"},
        {"office", "Fast Ethernet Adapter", false, false, "192.168.10.20", "255.255.255.0",
         "192.168.10.1", "192.168.10.1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IpProfile p;
        // Read succeeds for a group that has no keys at all (Bare), and the name is matched
        // without regard to case.
        ASSERT_TRUE(folder.file.Read(c.name, p));
        EXPECT_EQ(c.adapter, p.adapterDescription);
        EXPECT_EQ(c.dhcpIp, p.dhcpIp);
        EXPECT_EQ(c.dhcpDns, p.dhcpDns);
        EXPECT_EQ(c.ip, p.ip);
        EXPECT_EQ(c.mask, p.networkMask);
        EXPECT_EQ(c.gateway, p.gateway);
        EXPECT_EQ(c.dns1, p.dns1);
        EXPECT_EQ(c.dns2, p.dns2);
    }
    // A failed Read leaves the profile it was given as it was. The empty name does not match keys
    // that sit outside any group.
    IpProfile untouched;
    untouched.adapterDescription = "mine";
    EXPECT_FALSE(folder.file.Read("Missing", untouched));
    EXPECT_FALSE(folder.file.Read("", untouched));
    EXPECT_EQ("mine", untouched.adapterDescription);
}

// EnsureExists on a missing file writes only a DEFAULT group: the adapter and both flags on, with
// no address keys.
TEST(ip_profiles, a_new_file_holds_DEFAULT_for_the_first_adapter_and_is_not_made_again) {
    ProfileFolder folder;
    ASSERT_TRUE(folder.file.EnsureExists("Fast Ethernet Adapter"));
    const std::string created = "[DEFAULT]\nADAPTER_DESC=Fast Ethernet Adapter\nDHCP_IP=1\nDHCP_DNS=1\n";
    EXPECT_EQ(created, ReadFileBytes(folder.ini));
    IpProfile same;
    same.adapterDescription = "Fast Ethernet Adapter";
    // A default IpProfile has both flags on, as later saves of IpProfile() show, so this profile
    // matches what the file already holds.
    ASSERT_TRUE(folder.file.Save("DEFAULT", same));
    EXPECT_EQ(created, ReadFileBytes(folder.ini)) << "a save of the same values changes nothing";

    // Deleting the only profile leaves a file without groups, and that file
    // stays as it is: DEFAULT comes only with a missing file.
    ASSERT_TRUE(folder.file.Delete("default"));
    EXPECT_EQ(std::vector<std::string>{}, Names(folder.file));
    ASSERT_TRUE(folder.file.EnsureExists("Fast Ethernet Adapter"));
    EXPECT_EQ(std::vector<std::string>{}, Names(folder.file));
    EXPECT_FALSE(wxFileName::FileExists(folder.bak));
}

// Opening a FIFO waits for a writer: a FIFO in the profile file's place is
// never waited on. It holds no profile, no DEFAULT is written over it, and
// a save fails and leaves it, as with a file that cannot be read.
TEST(ip_profiles, a_fifo_in_place_of_the_file_holds_no_profile_and_is_left_alone) {
    ProfileFolder folder;
    // FifoInPlace puts a FIFO at the ini path. Waited reports whether any open blocked on it, and
    // StillThere whether it was replaced.
    testsupport::FifoInPlace fifo(folder.ini.ToStdString());
    ASSERT_TRUE(fifo.Made());
    EXPECT_FALSE(folder.file.EnsureExists("Fast Ethernet Adapter"));
    EXPECT_EQ(std::vector<std::string>{}, Names(folder.file));
    IpProfile profile;
    EXPECT_FALSE(folder.file.Read("DEFAULT", profile));
    EXPECT_FALSE(folder.file.Save("Office", Fixed("192.168.10.20", "192.168.10.1")));
    EXPECT_FALSE(fifo.Waited()) << "the program waited on the FIFO";
    EXPECT_TRUE(fifo.StillThere());
}

// The first save creates the file with one group and writes the keys in the fixed order checked
// below.
TEST(ip_profiles, save_writes_the_fixed_parts_and_keeps_keys_of_earlier_saves) {
    ProfileFolder folder;
    ASSERT_TRUE(folder.file.Save("Office", Fixed("192.168.10.20", "192.168.10.1")));
    EXPECT_EQ("[Office]\nADAPTER_DESC=Fast Ethernet Adapter\nDHCP_IP=0\nDHCP_DNS=0\n"
              "IP=192.168.10.20\nNETWORKMASK=255.255.255.0\nGATEWAY=192.168.10.1\n"
              "DNS1=192.168.10.1\nDNS2=\n",
              ReadFileBytes(folder.ini));

    // Automatic now: the fixed values stay in the file, the flags say automatic.
    IpProfile automatic;
    automatic.adapterDescription = "Fast Ethernet Adapter";
    automatic.ip = "10.9.9.9";
    // The lowercase name reuses the existing "Office" group instead of adding one. automatic keeps
    // the default flags (true), so the address set here is never written.
    ASSERT_TRUE(folder.file.Save("office", automatic));
    IpProfile read;
    ASSERT_TRUE(folder.file.Read("Office", read));
    EXPECT_TRUE(read.dhcpIp);
    EXPECT_TRUE(read.dhcpDns);
    EXPECT_EQ("192.168.10.20", read.ip) << "an automatic save writes no address";
    EXPECT_EQ("192.168.10.1", read.dns1);
    EXPECT_EQ(std::vector<std::string>{"Office"}, Names(folder.file));

    // Fixed address, DNS from DHCP: DNS1 and DNS2 are not written.
    ASSERT_TRUE(folder.file.Save("Lab", [] {
        IpProfile p = Fixed("10.0.0.7", "10.0.0.1");
        p.dhcpDns = true;
        return p;
    }()));
    ASSERT_TRUE(folder.file.Read("Lab", read));
    EXPECT_EQ("10.0.0.7", read.ip);
    EXPECT_EQ("0.0.0.0", read.dns1);
    EXPECT_EQ((std::vector<std::string>{"Lab", "Office"}), Names(folder.file));
}

// With an empty name the keys go at the very start of the file, before any header: find returns 0.
// Read("") still finds nothing.
TEST(ip_profiles, an_empty_name_writes_outside_any_group_and_is_never_listed) {
    ProfileFolder folder;
    ASSERT_TRUE(folder.file.Save("", Fixed("10.1.1.1", "10.1.1.2")));
    EXPECT_EQ(std::vector<std::string>{}, Names(folder.file));
    const std::string text = ReadFileBytes(folder.ini);
    EXPECT_EQ(0u, text.find("ADAPTER_DESC=Fast Ethernet Adapter\n")) << text;
    IpProfile read;
    EXPECT_FALSE(folder.file.Read("", read));
}

TEST(ip_profiles, names_that_would_nest_name_no_group_or_break_the_header_are_refused) {
    // Refused names contain path separators, are only dots, carry line-break or control
    // characters, or contain brackets. The literals are split so that each hex escape ends before
    // the following "b".
    for (const char* name : {"a/b", "/", "Office/", ".", "..", "Home\nOffice", "Home\rOffice", "a\tb", "\x7f",
                             "a\xc2\x85" "b", "a\xe2\x80\xa8" "b", "[z]", "a]b", "a[b"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        EXPECT_FALSE(IpProfileFile::IsUsableName(wxString::FromUTF8(name)));
        // A fresh folder per name. Each refused Save must leave the file's bytes exactly as
        // written.
        ProfileFolder folder;
        ASSERT_TRUE(WriteFileBytes(folder.ini, "[Home]\nDHCP_IP=1\n"));
        EXPECT_FALSE(folder.file.Save(wxString::FromUTF8(name), Fixed("10.1.1.1", "10.1.1.2")));
        EXPECT_EQ("[Home]\nDHCP_IP=1\n", ReadFileBytes(folder.ini));
    }
    // Accepted names include the empty name, dots inside a name, "=", parentheses and non-ASCII
    // text.
    for (const char* name : {"", "Office", "...", "a.b", "Büro 2", "x=y", "(z)", "中文"})
        EXPECT_TRUE(IpProfileFile::IsUsableName(wxString::FromUTF8(name))) << name;
}

TEST(ip_profiles, odd_content_still_reads_and_saves_cleanly) {
    {
        SCOPED_TRACE("binary");
        ProfileFolder folder;
        // The explicit length keeps all 17 bytes, zeros included. The file exists, so EnsureExists
        // adds no DEFAULT. The Save then leaves only the Home group: nothing of the unreadable
        // content survives.
        ASSERT_TRUE(WriteFileBytes(folder.ini, std::string("\x00\x01\x02[NOTE]\n\xff\xfe\x00junk", 17)));
        ASSERT_TRUE(folder.file.EnsureExists("unused"));
        ASSERT_TRUE(folder.file.Save("Home", IpProfile()));
        EXPECT_EQ("[Home]\nADAPTER_DESC=\nDHCP_IP=1\nDHCP_DNS=1\n", ReadFileBytes(folder.ini));
    }
    {
        SCOPED_TRACE("a group without keys");
        ProfileFolder folder;
        // A group with no keys reads with the defaults and can be deleted like any other.
        ASSERT_TRUE(WriteFileBytes(folder.ini, "[Empty]\n[Home]\nDHCP_IP=1\n"));
        IpProfile read;
        ASSERT_TRUE(folder.file.Read("Empty", read));
        EXPECT_TRUE(read.dhcpIp);
        ASSERT_TRUE(folder.file.Delete("Empty"));
        EXPECT_EQ(std::vector<std::string>{"Home"}, Names(folder.file));
    }
    {
        // What an older program wrote for the name "Home" + line break +
        // "Office": a header cut in two, its keys below the cut.
        SCOPED_TRACE("a header cut by a line break");
        // This is repeated for each kind of line break. The cut group's name and keys are listed
        // under no profile and do not merge into Zeta. A Save of Zeta rewrites the file without
        // the cut group's orphan address.
        for (const char* cut : {"\n", "\r", "\r\n"}) {
            ProfileFolder folder;
            ASSERT_TRUE(WriteFileBytes(folder.ini, std::string("[Zeta]\nDHCP_IP=0\nIP=198.51.100.7\n[Home\\") +
                                                       cut + "Office]\nDHCP_IP=0\nIP=192.0.2.99\n[alpha]\nIP=10.0.0.1\n"));
            EXPECT_EQ((std::vector<std::string>{"alpha", "Zeta"}), Names(folder.file));
            IpProfile read;
            ASSERT_TRUE(folder.file.Read("Zeta", read));
            EXPECT_EQ("198.51.100.7", read.ip) << "Zeta keeps its own address";
            ASSERT_TRUE(folder.file.Read("alpha", read));
            EXPECT_EQ("10.0.0.1", read.ip);
            ASSERT_TRUE(folder.file.Save("Zeta", Fixed("198.51.100.8", "198.51.100.1")));
            EXPECT_EQ(std::string::npos, ReadFileBytes(folder.ini).find("192.0.2.99")) << ReadFileBytes(folder.ini);
            EXPECT_EQ((std::vector<std::string>{"alpha", "Zeta"}), Names(folder.file));
        }
    }
    {
        // Groups whose names differ only in case are read as one profile, combining keys from
        // both, and Delete removes both of them.
        SCOPED_TRACE("duplicate names differing in case");
        ProfileFolder folder;
        ASSERT_TRUE(WriteFileBytes(folder.ini, "[Office]\nDHCP_IP=0\nIP=10.0.0.1\n[office]\nGATEWAY=10.0.0.254\n"));
        IpProfile read;
        ASSERT_TRUE(folder.file.Read("OFFICE", read));
        EXPECT_FALSE(read.dhcpIp);
        EXPECT_EQ("10.0.0.1", read.ip);
        EXPECT_EQ("10.0.0.254", read.gateway) << "both halves are one profile";
        ASSERT_TRUE(folder.file.Delete("office"));
        EXPECT_EQ(std::vector<std::string>{}, Names(folder.file)) << ReadFileBytes(folder.ini);
    }
}

TEST(ip_profiles, an_interrupted_rewrite_loses_no_profile) {
    const std::string profiles = "[Home]\nDHCP_IP=1\n[Office]\nDHCP_IP=0\nIP=10.0.0.1\n";
    {
        SCOPED_TRACE("stopped after the file was moved to the backup copy");
        // The backup alone holds the profiles here. Names reads them from it. DiscardBackup keeps
        // it because no main file exists. EnsureExists restores it to the main file, not a new
        // DEFAULT, and then removes the backup.
        ProfileFolder folder;
        ASSERT_TRUE(WriteFileBytes(folder.bak, profiles));
        folder.file.DiscardBackup();  // closing the dialog now must keep the only copy
        ASSERT_TRUE(wxFileName::FileExists(folder.bak));
        EXPECT_EQ((std::vector<std::string>{"Home", "Office"}), Names(folder.file));
        ASSERT_TRUE(folder.file.EnsureExists("unused"));
        EXPECT_EQ(profiles, ReadFileBytes(folder.ini)) << "recovered, not a new DEFAULT";
        EXPECT_FALSE(wxFileName::FileExists(folder.bak));
    }
    {
        SCOPED_TRACE("the new file could not be written");
        ProfileFolder folder;
        ASSERT_TRUE(WriteFileBytes(folder.ini, profiles));
        {
            // The old content can be read, nothing can be written beside it.
            testsupport::ReadOnlyFolder locked(folder.dir.Path());
            EXPECT_FALSE(folder.file.Save("Lab", Fixed("10.0.0.7", "10.0.0.1")));
            EXPECT_FALSE(folder.file.Delete("Home"));
            EXPECT_EQ(profiles, ReadFileBytes(folder.ini));
        }
        ASSERT_TRUE(folder.file.Save("Lab", Fixed("10.0.0.7", "10.0.0.1")));
        EXPECT_EQ((std::vector<std::string>{"Home", "Lab", "Office"}), Names(folder.file));
        EXPECT_FALSE(wxFileName::FileExists(folder.bak));
        // DiscardBackup is called here with no backup present.
        folder.file.DiscardBackup();
    }
    {
        SCOPED_TRACE("a stale backup beside a whole file");
        // When the main file is whole, Names reads it and ignores the backup. DiscardBackup then
        // removes the stale copy and leaves the main file unchanged.
        ProfileFolder folder;
        ASSERT_TRUE(WriteFileBytes(folder.ini, profiles));
        ASSERT_TRUE(WriteFileBytes(folder.bak, "[Stale]\n"));
        EXPECT_EQ((std::vector<std::string>{"Home", "Office"}), Names(folder.file));
        folder.file.DiscardBackup();
        EXPECT_FALSE(wxFileName::FileExists(folder.bak));
        EXPECT_EQ(profiles, ReadFileBytes(folder.ini));
    }
}
