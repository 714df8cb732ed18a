/*
 * Keeps one process-wide memory appender on the Global logger between Init and Done. GetLog and
 * ClearLog read and empty that appender; before Init or after Done they give an empty text or do
 * nothing.
 */
#include "core/UDebugHelper.h"

#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UMemoryLogAppender.h"

#include <memory>

namespace {
std::unique_ptr<TMemoryLogAppender> DebugAppender;
}

void TDebugHelper::Init()
{
    // A second Init keeps the existing appender, so it is never added to Global twice.
    if (DebugAppender)
        return;
    DebugAppender = std::make_unique<TMemoryLogAppender>();
    DebugAppender->SetDebugLevel();
    DebugAppender->SetMaxLength(524288);
    TLog::Global()->AddAppender(DebugAppender.get());
}

void TDebugHelper::Done()
{
    if (!DebugAppender)
        return;
    TLog::Global()->RemoveAppender(DebugAppender.get());
    DebugAppender.reset();
}

std::string TDebugHelper::GetLog()
{
    return DebugAppender ? DebugAppender->GetText() : std::string();
}

void TDebugHelper::ClearLog()
{
    if (DebugAppender)
        DebugAppender->Clear();
}
