#include "transfer/UOutputer.h"

#include "core/UFileLogAppender.h"

void TOutputer::WriteLine(const std::string& line)
{
    // The file appender writes the same line format and never throws: a line
    // it cannot write goes to stderr with the reason.
    TFileLogAppender(LogFileName).Append(line);
}
