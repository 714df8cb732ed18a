/*
 * Watches the Global logger for error-level lines between Start and Stop through a memory appender
 * with a maximum length of 1024. The appender also remembers the message of the first line it
 * received, which survives that cap. ReportIfErrors appends that cause beneath the caller's
 * message, shows the report, then clears both so that the next report starts fresh.
 */
#include "core/UExceptionStat.h"

#include "core/UExceptionReport.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UMemoryLogAppender.h"

#include <memory>

namespace {
// Keeps the error lines and, apart from them (the kept lines may be cut),
// the first one.
class TStatAppender : public TMemoryLogAppender {
public:
    void Append(const std::string& line) override
    {
        if (First.empty())
            First = TLogger::MessageOf(line);  // the cause, without the level marker
        TMemoryLogAppender::Append(line);
    }
    // Empties both the kept lines and First, so the next error line becomes the new first.
    void Forget()
    {
        Clear();
        First.clear();
    }
    std::string First;
};

std::unique_ptr<TStatAppender> StatAppender;
}

void TExceptionStat::Start()
{
    if (StatAppender)
        return;
    StatAppender = std::make_unique<TStatAppender>();
    StatAppender->SetErrorLevel();
    StatAppender->SetMaxLength(1024);
    TLog::Global()->AddAppender(StatAppender.get());
}

void TExceptionStat::Stop()
{
    if (!StatAppender)
        return;
    TLog::Global()->RemoveAppender(StatAppender.get());
    StatAppender.reset();
}

bool TExceptionStat::HasErrors()
{
    return StatAppender && StatAppender->LineCount() > 0;
}

void TExceptionStat::Clear()
{
    if (StatAppender)
        StatAppender->Forget();
}

void TExceptionStat::ReportIfErrors(const std::string& message)
{
    if (!HasErrors())
        return;
    // Taken as a copy, because Clear below empties First.
    const std::string first = StatAppender->First;
    ShowExceptionReport(first.empty() ? message : message + "\r\n" + first);
    Clear();
}
