// Entry point of the adapter tests. They create and change real network
// devices, so they run only inside a network namespace of their own: started
// normally, the program makes a uniquely named namespace, runs itself again
// inside it under "ip netns exec" (which also mounts a /sys that shows the
// namespace's devices) and deletes the name as soon as the copy has entered.
// The namespace then vanishes with the copy, however the run ends.
#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#include "SocketEnvironment.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kReadyFdVariable[] = "TESSIVAR_NETNS_READY_FD";

int RunIp(const std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(TESSIVAR_IP_COMMAND)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string NamespaceOf(const char* process) {
    char target[PATH_MAX] = {};
    const ssize_t n = readlink((std::string("/proc/") + process + "/ns/net").c_str(), target,
                               sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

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
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg) {
    ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << func << ": " << cond
                  << " " << msg;
}

int RunInsideNamespace(int argc, char** argv, int readyFd) {
    // Refuse to touch devices in the namespace of the machine itself.
    if (NamespaceOf("self") == NamespaceOf("1")) {
        std::fprintf(stderr, "not inside a namespace of the test's own; refusing to run\n");
        return 1;
    }
    (void)!write(readyFd, "r", 1);
    close(readyFd);
    unsetenv(kReadyFdVariable);

    testing::InitGoogleTest(&argc, argv);
    wxInitializer init(argc, argv);
    if (!init.IsOk()) return 2;
    wxSetAssertHandler(FailOnAssert);
    delete wxLog::SetActiveTarget(new wxLogStderr);
    testing::AddGlobalTestEnvironment(new nettest::SocketEnvironment);
    return RUN_ALL_TESTS();
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* readyFd = std::getenv(kReadyFdVariable))
        return RunInsideNamespace(argc, argv, std::atoi(readyFd));
    return RunInNewNamespace(argv);
}
