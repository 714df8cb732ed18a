#pragma once
#include "core/ULogAppender.h"

// Writes each line to stderr in the line format of the log files
// ("[yyyy-mm-dd hh.nn.ss.zzz] " + line): where a run has no log file, its log
// lines are not lost.
class TStderrLogAppender : public TLogAppender {
public:
    void Append(const std::string& line) override;
};
