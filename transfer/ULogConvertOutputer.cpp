/*
 * Writes a command-line job's record errors, error-limit text and final summary to the log file,
 * one line each, through the base WriteLine.
 */
#include "transfer/ULogConvertOutputer.h"

#include "core/UTimeFormatUtils.h"
#include "transfer/UConvertStatus.h"

void TLogConvertOutputer::DoRecordError(TConvertStatus& status)
{
    WriteLine(status.LastErrorText);
}

void TLogConvertOutputer::DoAbort(TConvertStatus& status)
{
    WriteLine(status.AbortText);
}

void TLogConvertOutputer::DoFinish(TConvertStatus& status)
{
    WriteLine(FormatSummary(status));
}

std::string TLogConvertOutputer::FormatSummary(const TConvertStatus& status)
{
    std::string line = std::to_string(status.Processed) + " records" + "    Elapsed: " +
                       FormatDuration(status.GetElapsed(), true);
    // Each further part is a sentence of its own.
    const auto add = [&line](const std::string& part) { line += (line.back() == '.' ? "  " : ".  ") + part; };
    if (status.Failed > 0)
        add(std::to_string(status.Failed) + " rows can not convert.");
    if (status.Notices > 0)
        add(NoticeCountText(status.Notices));
    if (!status.FinishNote.empty())
        add(status.FinishNote);
    return line;
}
