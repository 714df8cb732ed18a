/*
 * Shared test helpers: a temporary folder that must be valid, a bounded event-loop wait, the
 * thread's run-queue wait, whole-file reads and writes, and a scoped lower file size limit. The
 * constructor and destructor of TFileSizeLimit work as a pair: the constructor saves the old limit
 * and SIGXFSZ action, and the destructor puts both back.
 */
#include "TestSupport.h"

#include "core/UTextConv.h"

#include <QTest>

#include <fstream>
#include <sstream>
#include <stdexcept>

std::vector<std::string>& ReportedExceptions()
{
    // A function-local static: one list for the whole test run, made on first use.
    static std::vector<std::string> reports;
    return reports;
}

TTempDir::TTempDir()
{
    if (!Dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

std::string TTempDir::Path() const
{
    return FromQ(Dir.path()) + "/";
}

bool ProcessEventsUntil(const std::function<bool()>& condition, int milliseconds)
{
    return QTest::qWaitFor(condition, milliseconds);
}

double ThreadRunQueueWaitMs()
{
    // "time on a processor, time waiting on a run queue, slices", in ns.
    std::ifstream stat("/proc/thread-self/schedstat");
    unsigned long long running = 0, waiting = 0;
    // If either number cannot be read, for example because the file does not exist on this kernel,
    // the wait counts as 0.
    if (!(stat >> running >> waiting))
        return 0;
    // Nanoseconds to milliseconds: 2,500,000 ns of waiting gives 2.5.
    return static_cast<double>(waiting) / 1e6;
}

std::string ReadWholeFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string& fileName, const std::string& content)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

TFileSizeLimit::TFileSizeLimit(rlim_t bytes)
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    // SIGXFSZ is ignored first, so a write past the limit fails with an error instead of the
    // signal ending the process; the old action is kept for the destructor.
    sigaction(SIGXFSZ, &ignore, &OldAction);
    getrlimit(RLIMIT_FSIZE, &OldLimit);
    rlimit lowered = OldLimit;
    // Only the soft limit is lowered and the hard limit stays, so the destructor can raise the
    // soft limit back.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
}

TFileSizeLimit::~TFileSizeLimit()
{
    // The limit is restored before the signal action, so no write can meet the lowered limit once
    // the default action is back.
    setrlimit(RLIMIT_FSIZE, &OldLimit);
    sigaction(SIGXFSZ, &OldAction, nullptr);
}
