#pragma once
#include "transfer/UOutputer.h"

#include <string>

class TConvertStatus;

// "1 notice, please see log." or "<n> notices, please see log.".
std::string NoticeCountText(int notices);

// An outputer that follows one conversion job through the five events of the
// job's TConvertStatus (owned by the converter, not by the outputer).
//
// Use: SetStatus(&converter.GetStatus()), then Prepare, before each run (or
// once for a converter that keeps its status). Prepare assigns the status's
// events to the five Do... operations, replacing any earlier binding of that
// status. The outputer must stay alive while the status can fire.
//
// A subclass implements the five operations; each receives the status.
// DoNotice and DoJobError write their line unless a subclass shows more.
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
    // Called for a notice; see LastNoticeText. Writes it.
    virtual void DoNotice(TConvertStatus& status);
    // Called by the executor with the message of an error that ended the
    // job (after DoFinish, or without any event when the job failed before
    // it started). Writes it.
    virtual void DoJobError(const std::string& message) { WriteLine(message); }

private:
    TConvertStatus* Status = nullptr;
};
