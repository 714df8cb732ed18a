/*
 * Sends each line to stderr when no log file is named, and to the log file otherwise.
 */
#include "transfer/UStderrConvertOutputer.h"

#include "core/UStderrLogAppender.h"

void TStderrConvertOutputer::WriteLine(const std::string& line)
{
    if (GetLogFileName().empty())
        TStderrLogAppender().Append(line);
    else
        TLogConvertOutputer::WriteLine(line);
}
