// The time-server file against real files in a temporary folder, and the
// server addresses as typed.
#include "timeservice/TimeServerList.h"

#include "FifoInPlace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <wx/filename.h>

#include <sys/stat.h>

#include <memory>

using testsupport::ReadFileBytes;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

const wxArrayString kDefaults = timeservers::Defaults();

TEST(TimeServerFile, AMissingFileIsCreatedWithTheFiveDefaults) {
    TempDir dir;
    const wxString path = dir.File("datetime.ini");
    const timeservers::Loaded loaded = timeservers::Load(path);
    EXPECT_FALSE(loaded.createFailed);
    EXPECT_EQ(loaded.servers, kDefaults);
    ASSERT_EQ(kDefaults.size(), 5u);
    // Four names of one service, then a dotted address.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(kDefaults[i].EndsWith(".nist.gov")) << kDefaults[i];
    EXPECT_EQ(kDefaults[4].Freq('.'), 3);

    std::string expected = "[TIMESERVER]\n";
    for (size_t i = 0; i < kDefaults.size(); ++i)
        expected += "TS" + std::to_string(i) + "=" + kDefaults[i].ToStdString() + "\n";
    EXPECT_EQ(ReadFileBytes(path), expected);
    struct stat info;
    ASSERT_EQ(stat(path.fn_str(), &info), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666u & ~mask) << "read-write for all the umask allows";

    // Read again, the file is taken as it is.
    EXPECT_EQ(timeservers::Load(path).servers, kDefaults);
}

TEST(TimeServerFile, ServersAreReadUpToTheFirstGapAndTheFileIsNeverRewritten) {
    const struct {
        const char* name;
        std::string content;
        std::vector<wxString> servers;
    } cases[] = {
        {"a gap after TS0", "[TIMESERVER]\nTS0=ntp.example.org\nTS2=192.0.2.1\n", {"ntp.example.org"}},
        {"in any order", "[TIMESERVER]\nTS1=b.example\nTS0=a.example\n", {"a.example", "b.example"}},
        {"no TS0", "[TIMESERVER]\nTS1=b.example\n", {}},
        {"other groups", "[OTHER]\nTS0=x\n[TIMESERVER]\nTS0=y\n", {"y"}},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF[TIMESERVER]\nTS0=z\xC3\xA9it.example\n",
         {wxString::FromUTF8("z\xC3\xA9it.example")}},
        {"an empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.File("datetime.ini");
        ASSERT_TRUE(WriteFileBytes(path, c.content));
        const timeservers::Loaded loaded = timeservers::Load(path);
        EXPECT_FALSE(loaded.createFailed);
        EXPECT_EQ(std::vector<wxString>(loaded.servers.begin(), loaded.servers.end()), c.servers);
        EXPECT_EQ(ReadFileBytes(path), c.content);
    }
}

// What stands in the file's place and cannot be read or created is
// reported, and the defaults are offered in memory; the program never waits
// on it (opening a FIFO waits for a writer) and leaves it as it is.
TEST(TimeServerFile, AFileThatCannotBeCreatedOrReadGivesTheDefaultsInMemory) {
    const struct {
        const char* name;
        bool fifo;          // a FIFO stands at `target`
        const char* target; // what the file's place is a link to; nullptr: no link
    } cases[] = {
        // Nobody, not even root, can create the file through a dangling link
        // without overwriting.
        {"a dangling link", false, "missing/datetime.ini"},
        {"a FIFO", true, nullptr},
        {"a link to a FIFO", true, "fifo"},
        {"a folder", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.File("datetime.ini");
        const wxString target = c.target ? dir.File(c.target) : path;
        std::unique_ptr<testsupport::FifoInPlace> fifo;
        if (c.fifo) {
            fifo = std::make_unique<testsupport::FifoInPlace>(target.ToStdString());
            ASSERT_TRUE(fifo->Made());
        } else if (!c.target) {
            ASSERT_TRUE(wxFileName::Mkdir(path));
        }
        if (c.target) {
            ASSERT_EQ(symlink(target.fn_str(), path.fn_str()), 0);
        }
        const timeservers::Loaded loaded = timeservers::Load(path);
        EXPECT_TRUE(loaded.createFailed);
        EXPECT_EQ(loaded.servers, kDefaults);
        EXPECT_FALSE(wxFileName::Exists(dir.File("missing")));
        if (fifo) {
            EXPECT_FALSE(fifo->Waited()) << "the program waited on the FIFO";
            EXPECT_TRUE(fifo->StillThere());
        }
    }
}

TEST(TimeServerAddress, APortMayFollowTheHost) {
    const struct {
        const char* text;
        const char* host;
        unsigned short port;
    } cases[] = {
        {"time-a-g.nist.gov", "time-a-g.nist.gov", 123},
        {"127.0.0.1:11123", "127.0.0.1", 11123},
        {" 192.0.2.1:65535 ", "192.0.2.1", 65535},
        {"host:0", "host:0", 123},
        {"host:65536", "host:65536", 123},
        {"host:12a", "host:12a", 123},
        {"host:", "host:", 123},
        {"host:-5", "host:-5", 123},
        {"::1", "::1", 123},
        {"", "", 123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const timeservers::Address address = timeservers::ParseAddress(c.text);
        EXPECT_EQ(address.host, c.host);
        EXPECT_EQ(address.port, c.port);
    }
}

}  // namespace
