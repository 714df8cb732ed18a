#pragma once
#include <string>

// Tells whether anything was logged at error level on "Global" while window
// mode runs (the appender exists from Start to Stop only).
class TExceptionStat {
public:
    static void Start();
    static void Stop();
    static bool HasErrors();
    static void Clear();
    static void ReportIfErrors(const std::string& message);
};
