#pragma once
#include "transfer/ULogConvertOutputer.h"

// The command-line outputer of a run without a log file: the job's lines
// (record errors, error-limit text, summary, job error) go to stderr in the
// log file's line format. With a log file named it writes to that file.
class TStderrConvertOutputer : public TLogConvertOutputer {
public:
    void WriteLine(const std::string& line) override;
};
