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
    // When errors were logged, reports message with the first of them on the
    // line beneath, so that the report names the cause; then clears.
    static void ReportIfErrors(const std::string& message);
};
