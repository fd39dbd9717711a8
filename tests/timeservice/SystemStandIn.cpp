#include "SystemStandIn.h"

#include "TestSupport.h"

#include <glib.h>

#include <csignal>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace timetest {

SystemStandIn::SystemStandIn(const std::string& logPath, Answers answers) : logPath_(logPath) {
    // Without a bus, control_ stays null and pid_ stays −1, so WaitReady returns false.
    if (!bus_.IsRunning())
        return;
    control_ = SystemControlOnBus(bus_.Address());
    std::vector<const gchar*> argv = {FAKE_SYSTEM_SERVICES, logPath_.c_str(),
                                      bus_.Address().c_str()};
    if (answers == Answers::Refused)
        argv.push_back("--refuse");
    if (answers == Answers::Held)
        argv.push_back("--hold");
    // g_spawn_async needs the argument vector to end in a null pointer.
    argv.push_back(nullptr);
    GPid pid = 0;
    // The stand-ins end with the test, however the test ends.
    const GSpawnChildSetupFunc dieWithParent = [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); };
    // The child is not reaped automatically, so the destructor's waitpid can collect it. pid_ is
    // set only if the spawn succeeds.
    if (g_spawn_async(nullptr, const_cast<gchar**>(argv.data()), nullptr,
                      G_SPAWN_DO_NOT_REAP_CHILD, dieWithParent, nullptr, &pid, nullptr))
        pid_ = pid;
}

SystemStandIn::~SystemStandIn() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Waiting after SIGTERM means the child has exited before the bus and log path go away.
        waitpid(pid_, nullptr, 0);
    }
}

bool SystemStandIn::WaitReady() {
    return pid_ > 0 && control_ && testsupport::WaitFor(
                                       [this] {
                                           // The child writes "ready" once it is up; WaitReady
                                           // polls the log for that line for up to 10 seconds.
                                           return testsupport::ReadFileBytes(logPath_).find(
                                                      "ready\n") != std::string::npos;
                                       },
                                       std::chrono::seconds(10));
}

std::vector<std::vector<std::string>> SystemStandIn::Calls() const {
    std::vector<std::vector<std::string>> calls;
    std::istringstream in(testsupport::ReadFileBytes(logPath_));
    std::string text;
    while (std::getline(in, text)) {
        // "ready" and "answered" are status lines, not calls, so they are skipped.
        if (text == "ready" || text == "answered")
            continue;
        std::vector<std::string> fields;
        std::istringstream line(text);
        std::string field;
        while (std::getline(line, field, '\t'))
            fields.push_back(field);
        calls.push_back(fields);
    }
    return calls;
}

bool SystemStandIn::WaitForCalls(size_t count) const {
    return testsupport::WaitFor([&] { return Calls().size() >= count; }, std::chrono::seconds(30));
}

bool SystemStandIn::AnswerHeld() {
    // Only an "answered" line found beyond the log's length before the signal counts, so an answer
    // logged earlier cannot satisfy this wait.
    const std::string before = testsupport::ReadFileBytes(logPath_);
    // SIGUSR1 tells the child to answer the requests it is holding.
    return pid_ > 0 && kill(pid_, SIGUSR1) == 0 &&
           testsupport::WaitFor(
               [&] {
                   const std::string now = testsupport::ReadFileBytes(logPath_);
                   return now.size() > before.size() &&
                          now.find("answered\n", before.size()) != std::string::npos;
               },
               std::chrono::seconds(30));
}

}  // namespace timetest
