// Entry point of the tests that create and change real network devices. They
// run only inside a network namespace of their own: started normally, the
// program makes a uniquely named namespace, runs itself again inside it under
// "ip netns exec" (which also mounts a /sys that shows the namespace's
// devices) and deletes the name as soon as the copy has entered. The
// namespace then vanishes with the copy, however the run ends.
//
// With TESSIVAR_NETNS_RESOLVER the namespace gets its own resolver file
// (/etc/netns/NAME/resolv.conf, which "ip netns exec" mounts over
// /etc/resolv.conf), removed again afterwards. With TESSIVAR_NETNS_GUI the
// copy starts a wx application on the display the test runner provides.
//
// Either way the program checks from outside that the machine's own resolver
// file, IPv4 addresses and routes are the same after the run as before.
#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/log.h>

#include "NetworkTestSupport.h"
#include "SocketEnvironment.h"
#include "TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <limits.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kReadyFdVariable[] = "TESSIVAR_NETNS_READY_FD";

int RunIp(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TESSIVAR_IP_COMMAND};
    argv.insert(argv.end(), args.begin(), args.end());
    return nettest::Run(argv);
}

std::string NamespaceOf(const char* process) {
    char target[PATH_MAX] = {};
    const ssize_t n = readlink((std::string("/proc/") + process + "/ns/net").c_str(), target,
                               sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What a test must never change on the machine: its resolver file (where
// it points and what it holds), its IPv4 addresses and its routes.
std::string HostNetworkState() {
    std::ostringstream state;
    char target[PATH_MAX] = {};
    const ssize_t n = readlink("/etc/resolv.conf", target, sizeof target - 1);
    state << "resolver link: " << (n > 0 ? std::string(target, static_cast<size_t>(n)) : "-") << "\n"
          << "resolver:\n" << FileText("/etc/resolv.conf") << "\n";
    std::set<std::string> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
            if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) continue;
            char address[INET_ADDRSTRLEN] = {};
            char mask[INET_ADDRSTRLEN] = {};
            inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, address,
                      sizeof address);
            if (entry->ifa_netmask)
                inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr,
                          mask, sizeof mask);
            addresses.insert(std::string(entry->ifa_name) + " " + address + "/" + mask);
        }
        freeifaddrs(list);
    }
    state << "addresses:\n";
    for (const std::string& address : addresses) state << address << "\n";
    state << "routes:\n" << FileText("/proc/net/route");
    return state.str();
}

#ifdef TESSIVAR_NETNS_RESOLVER
// The namespace's own resolver file, made before the copy enters and removed
// after it ended. The tests that use it never run at the same time, so
// whether /etc/netns was there before is theirs alone to know.
class NamespaceResolver {
public:
    explicit NamespaceResolver(const std::string& name)
        : folder_("/etc/netns/" + name), hadParent_(access("/etc/netns", F_OK) == 0) {
        if (!hadParent_) mkdir("/etc/netns", 0755);
        mkdir(folder_.c_str(), 0755);
        std::ofstream(folder_ + "/resolv.conf") << nettest::NamespaceResolverMarker(name) << "\n";
    }
    ~NamespaceResolver() {
        unlink((folder_ + "/resolv.conf").c_str());
        rmdir(folder_.c_str());
        if (!hadParent_) rmdir("/etc/netns");
    }
    bool Ok() const { return access((folder_ + "/resolv.conf").c_str(), F_OK) == 0; }

private:
    std::string folder_;
    bool hadParent_;
};
#endif

int RunInNewNamespace(char** argv) {
    if (geteuid() != 0) {
        std::fprintf(stderr, "the adapter tests create a network namespace and must run as root\n");
        return 1;
    }
    char self[PATH_MAX] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;

    std::random_device random;
    const std::string name = "tessivar-test-" + std::to_string(getpid()) + "-" +
                             std::to_string(random() % 1000000);
    const std::string hostBefore = HostNetworkState();
#ifdef TESSIVAR_NETNS_RESOLVER
    NamespaceResolver resolver(name);
    if (!resolver.Ok()) {
        std::fprintf(stderr, "cannot make the resolver file of namespace %s\n", name.c_str());
        return 1;
    }
    setenv(nettest::kNamespaceNameVariable, name.c_str(), 1);
#endif
    if (RunIp({"netns", "add", name}) != 0) {
        std::fprintf(stderr, "cannot create network namespace %s\n", name.c_str());
        return 1;
    }

    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        RunIp({"netns", "delete", name});
        return 1;
    }
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        fcntl(ready[1], F_SETFD, 0);  // the copy inherits the write end
        setenv(kReadyFdVariable, std::to_string(ready[1]).c_str(), 1);
        std::vector<char*> args{const_cast<char*>(TESSIVAR_IP_COMMAND), const_cast<char*>("netns"),
                                const_cast<char*>("exec"), const_cast<char*>(name.c_str()), self};
        for (char** arg = argv + 1; *arg; ++arg) args.push_back(*arg);
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(ready[1]);

    // Wait until the copy runs inside (or has died); then the name can go.
    pollfd watch = {ready[0], POLLIN, 0};
    poll(&watch, 1, 60000);
    close(ready[0]);
    RunIp({"netns", "delete", name});

    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return 1;
    const int rc = WIFEXITED(status) ? WEXITSTATUS(status) : 1;

    const std::string hostAfter = HostNetworkState();
    if (hostAfter != hostBefore) {
        std::fprintf(stderr, "the machine's own network changed during the run\nbefore:\n%s\nafter:\n%s\n",
                     hostBefore.c_str(), hostAfter.c_str());
        return 1;
    }
    return rc;
}

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << func << ": " << cond
                  << " " << msg;
}

#ifdef TESSIVAR_NETNS_GUI
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
#endif

int RunInsideNamespace(int argc, char** argv, int readyFd) {
    // Refuse to touch devices in the namespace of the machine itself.
    if (NamespaceOf("self") == NamespaceOf("1")) {
        std::fprintf(stderr, "not inside a namespace of the test's own; refusing to run\n");
        return 1;
    }
#ifdef TESSIVAR_NETNS_RESOLVER
    // Nor write a resolver file that is not the namespace's own.
    const char* name = std::getenv(nettest::kNamespaceNameVariable);
    if (!name || FileText("/etc/resolv.conf") != nettest::NamespaceResolverMarker(name) + "\n") {
        std::fprintf(stderr, "/etc/resolv.conf is not the namespace's own; refusing to run\n");
        return 1;
    }
#endif
    (void)!write(readyFd, "r", 1);
    close(readyFd);
    unsetenv(kReadyFdVariable);
    // Daemons the tests start (DHCP clients go to the background) become
    // this process's children when their parent ends, so the tests can
    // reap them and see that none is left.
    prctl(PR_SET_CHILD_SUBREAPER, 1);

    testing::InitGoogleTest(&argc, argv);
#ifdef TESSIVAR_NETNS_GUI
    testsupport::MakeToolkitWarningsFatal();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the GUI: is DISPLAY set?\n");
        return 2;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
#else
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 2;
#endif
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    testing::AddGlobalTestEnvironment(new nettest::SocketEnvironment);
    const int rc = RUN_ALL_TESTS();
#ifdef TESSIVAR_NETNS_GUI
    wxTheApp->OnExit();
    wxEntryCleanup();
#endif
    return rc;
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* readyFd = std::getenv(kReadyFdVariable))
        return RunInsideNamespace(argc, argv, std::atoi(readyFd));
    return RunInNewNamespace(argv);
}
