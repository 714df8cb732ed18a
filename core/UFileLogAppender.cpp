/*
 * Appends each line to the named file through AppendLogLine. An empty file name makes the appender
 * do nothing.
 */
#include "core/UFileLogAppender.h"

#include "core/UAppUtils.h"

#include <cstdio>
#include <exception>

void TFileLogAppender::Append(const std::string& line)
{
    if (FileName.empty())
        return;
    try {
        AppendLogLine(FileName, line);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s\n", e.what(), line.c_str());
    }
}
