#include "transfer/UOutputer.h"

#include "core/UAppUtils.h"

#include <cstdio>
#include <exception>

void TOutputer::WriteLine(const std::string& line)
{
    if (LogFileName.empty())
        return;
    try {
        AppendLogLine(LogFileName, line);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n%s\n", e.what(), line.c_str());
    } catch (...) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}
