#pragma once
// Shared helpers of the test suite.
#include <QTemporaryDir>

#include <sys/resource.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

// Messages that reached the exception report during the tests (no dialog
// opens while the tests run).
std::vector<std::string>& ReportedExceptions();

// A temporary folder removed at the end of the test.
class TTempDir {
public:
    TTempDir();
    // The folder with a trailing "/".
    std::string Path() const;
    std::string File(const std::string& name) const { return Path() + name; }

private:
    QTemporaryDir Dir;
};

// Turns the event loop until condition holds; false when it still does not
// after milliseconds (a bound against a hang, not a measure).
bool ProcessEventsUntil(const std::function<bool()>& condition, int milliseconds = 30000);

// Milliseconds the calling thread has waited for a processor since it began
// (Linux's scheduler statistics; 0 when they are not there): a loaded
// machine's delays, taken off a measure of how long the thread was held.
double ThreadRunQueueWaitMs();

std::string ReadWholeFile(const std::string& fileName);
void WriteWholeFile(const std::string& fileName, const std::string& content);

// While it lives, no file of the process can grow beyond bytes: a write
// past the limit fails ("File too large") instead of ending the process.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    struct sigaction OldAction {};
    rlimit OldLimit{};
};

// The result of call, run under a file size limit of bytes.
template <class F>
auto WithFileSizeLimit(rlim_t bytes, F call)
{
    const TFileSizeLimit limit(bytes);
    return call();
}
