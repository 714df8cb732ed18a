#pragma once
// A fifo that notes a reader, for tests that show text naming a file which
// must never be opened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Opens the writing end whenever a reader waits and closes it at once, so
// that the reader ends instead of hanging.
class TFifoWatch {
public:
    explicit TFifoWatch(std::string path) : Path(std::move(path))
    {
        EXPECT_EQ(mkfifo(Path.c_str(), 0600), 0);
        Thread = std::thread([this] {
            while (!Stop) {
                const int fd = open(Path.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    Opened = true;
                    close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~TFifoWatch()
    {
        Stop = true;
        Thread.join();
    }
    TFifoWatch(const TFifoWatch&) = delete;
    TFifoWatch& operator=(const TFifoWatch&) = delete;
    bool WasOpened() const { return Opened; }

private:
    std::string Path;
    std::atomic<bool> Stop{false};
    std::atomic<bool> Opened{false};
    std::thread Thread;
};
