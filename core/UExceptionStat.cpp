#include "core/UExceptionStat.h"

#include "core/UExceptionReport.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UMemoryLogAppender.h"

#include <memory>

namespace {
std::unique_ptr<TMemoryLogAppender> StatAppender;
}

void TExceptionStat::Start()
{
    if (StatAppender)
        return;
    StatAppender = std::make_unique<TMemoryLogAppender>();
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
        StatAppender->Clear();
}

void TExceptionStat::ReportIfErrors(const std::string& message)
{
    if (!HasErrors())
        return;
    ShowExceptionReport(message);
    Clear();
}
