#pragma once
// A named pipe that gives one byte now and then: whatever probes it as a media file waits for
// ever unless it is told to give up. The writer ends with the object (or after lifeMs).

#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class SlowPipe {
public:
    explicit SlowPipe(const QString& path, int lifeMs = 60000) : path_(path)
    {
        // A reader that gives up closes the pipe; the next write must not end the test.
        std::signal(SIGPIPE, SIG_IGN);
        ok_ = ::mkfifo(path.toLocal8Bit().constData(), 0600) == 0;
        if (!ok_)
            return;
        writer_ = std::thread([this, lifeMs, name = path.toLocal8Bit()] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(lifeMs);
            int fd = -1;
            while (!done_ && std::chrono::steady_clock::now() < end) {
                if (fd < 0)
                    fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);  // ENXIO until a reader opens
                else if (::write(fd, "\0", 1) < 0 && errno == EPIPE) {
                    ::close(fd);
                    fd = -1;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~SlowPipe()
    {
        done_ = true;
        if (writer_.joinable())
            writer_.join();
    }
    bool ok() const { return ok_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    bool ok_ = false;
    std::atomic<bool> done_{false};
    std::thread writer_;
};
