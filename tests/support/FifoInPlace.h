// A FIFO in the place of one of the program's files, that nobody writes to
// or reads from: opening it the ordinary way waits for ever. Should the code
// under test wait on it, the wait is ended after a while (its other end is
// opened, a few bytes are written, and it is closed again, over and over), so
// that the test fails where it would have hung.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class FifoInPlace {
public:
    /// Makes the FIFO at `path`; `patience` is a bound only a wait on it meets.
    explicit FifoInPlace(const std::string& path,
                         std::chrono::milliseconds patience = std::chrono::seconds(10))
        : path_(path), made_(mkfifo(path.c_str(), 0644) == 0) {
        if (made_)
            watch_ = std::thread([this, patience] { Watch(patience); });
    }
    ~FifoInPlace() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (watch_.joinable())
            watch_.join();
    }
    FifoInPlace(const FifoInPlace&) = delete;
    FifoInPlace& operator=(const FifoInPlace&) = delete;

    bool Made() const { return made_; }
    /// Whether something was still waiting on the FIFO when the patience ran out.
    bool Waited() const { return waited_; }
    /// Whether a FIFO is still at the path (nothing replaced it).
    bool StillThere() const {
        struct stat st;
        return lstat(path_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    }

private:
    void Watch(std::chrono::milliseconds patience) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, patience, [this] { return done_; }))
            return;
        waited_ = true;
        // Both ends at once never wait; whoever waits in open() goes on, and
        // a reader gets the bytes, then the end of the file.
        while (!wake_.wait_for(lock, std::chrono::milliseconds(20), [this] { return done_; })) {
            const int fd = open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            const char bytes[16] = {};
            if (write(fd, bytes, sizeof bytes) < 0) {
                // A full pipe: a reader has enough to go on.
            }
            close(fd);
        }
    }

    std::string path_;
    bool made_;
    std::atomic<bool> waited_{false};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread watch_;
};

}  // namespace testsupport
