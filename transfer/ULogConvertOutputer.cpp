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
    if (status.Failed > 0)
        line += ".  " + std::to_string(status.Failed) + " rows can not convert.";
    if (status.Notices > 0)
        line += ".  " + NoticeCountText(status.Notices);
    if (!status.FinishNote.empty())
        line += ".  " + status.FinishNote;
    return line;
}
