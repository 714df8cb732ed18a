#pragma once
#include "transfer/UOutputer.h"

class TConvertStatus;

// An outputer that follows one conversion job through the five events of the
// job's TConvertStatus (owned by the converter, not by the outputer).
//
// Use: SetStatus(&converter.GetStatus()), then Prepare, before each run (or
// once for a converter that keeps its status). Prepare assigns the status's
// events to the five Do... operations, replacing any earlier binding of that
// status. The outputer must stay alive while the status can fire.
//
// A subclass implements the five operations; each receives the status.
class TConvertOutputer : public TOutputer {
public:
    TConvertStatus* GetStatus() const { return Status; }
    void SetStatus(TConvertStatus* status) { Status = status; }

    // Throws when no status was set.
    void Prepare() override;

    // Called after a record failed; the status's LastErrorText tells why.
    virtual void DoRecordError(TConvertStatus& status) = 0;
    // Called once when the error limit ends the job; see AbortText.
    virtual void DoAbort(TConvertStatus& status) = 0;
    // Called when the job starts; Total is set (TConvertStatus::UnknownTotal
    // when the count is not known).
    virtual void DoStart(TConvertStatus& status) = 0;
    // Called last in every run that started, also a stopped or aborted one.
    virtual void DoFinish(TConvertStatus& status) = 0;
    // Called after every record, failed or not.
    virtual void DoProgress(TConvertStatus& status) = 0;

private:
    TConvertStatus* Status = nullptr;
};
