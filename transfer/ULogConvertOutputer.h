#pragma once
#include "transfer/UConvertOutputer.h"

#include <string>

// The outputer of a command-line job: writes each record error, the
// error-limit text and a one-line summary to the log file; no progress lines.
class TLogConvertOutputer : public TConvertOutputer {
public:
    void DoRecordError(TConvertStatus& status) override;
    void DoAbort(TConvertStatus& status) override;
    void DoStart(TConvertStatus&) override {}
    void DoFinish(TConvertStatus& status) override;
    void DoProgress(TConvertStatus&) override {}

    // "<processed> records    Elapsed: hh:mm:ss.zzz", followed by
    // ".  <failed> rows can not convert." when records failed.
    static std::string FormatSummary(const TConvertStatus& status);
};
