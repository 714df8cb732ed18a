/*
 * Formats each line as the log files do, writes it with a newline to stderr and flushes at once.
 */
#include "core/UStderrLogAppender.h"

#include "core/UAppUtils.h"

#include <cstdio>

void TStderrLogAppender::Append(const std::string& line)
{
    const std::string text = FormatLogLine(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}
