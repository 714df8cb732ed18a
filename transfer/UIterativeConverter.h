#pragma once
// The record-by-record job engine under every bulk job (import, export,
// merge): run order, stop rules, counting and logging of record errors, and
// how often pending user-interface events are processed during a job.
#include "transfer/UConvertStatus.h"

#include <exception>
#include <string>

class TLongWork;

// A subclass supplies the source (HasNext, Next), the work per record
// (ConvertOneRecord) and the expected total (GetTotalCount), and opens and
// closes its per-run objects in Prepare and Close.
//
// One run, Execute:
//   Prepare; unless SkipConversion: Start, the record loop, Finish; Close.
//   Close always runs, also when an earlier step raised; that exception then
//   leaves Execute (the caller, an executor, turns it into an outputer line).
//   When Close itself fails after such an error, its message is logged on
//   "Global" at error level and the earlier error is the one that leaves.
// The record loop:
//   while HasNext() and not ShouldStop: Next(); ConvertOneRecord(); then
//   Processed is updated, OnProgress fires and, at most about once a second,
//   pending user-interface events are processed (where a Stop click arrives).
//   HasNext is asked first, so a record is converted only when the source
//   offers one. Then AfterLoop.
// The loop stops before a record when, in this order:
//   - Stop was called, or a signal asked the job to end (see UJobInterrupt.h;
//     it then counts as Stop);
//   - the error limit (MaxErrorCount > 0) is exceeded: Failed > MaxErrorCount;
//     AbortText becomes "Maxinum error count (n) exceeded. ", which is logged
//     on "Global" at info level, and OnAbort fires;
//   - the total is known and the records already passed exceed it: with a
//     known total n a record n + 1 is still converted when the source offers
//     one; the loop stops before record n + 2. An unknown total
//     (TConvertStatus::UnknownTotal) never stops the loop.
//
// Record errors: ConvertOneRecord catches every exception of its own record,
// adds 1 to Status.Failed and calls RecordError with the record's
// identification; the job goes on. An exception that leaves ConvertOneRecord
// (or any other step) ends the run.
//
// A converter may run Execute many times; it must not be started again while
// its Execute runs (its owner ignores such a request). All on one thread.
class TIterativeConverter {
public:
    TIterativeConverter() = default;
    virtual ~TIterativeConverter();
    TIterativeConverter(const TIterativeConverter&) = delete;
    TIterativeConverter& operator=(const TIterativeConverter&) = delete;

    // One complete run; true when it ends without an exception. An exception
    // of any step outside the conversion of one record leaves Execute after
    // Close has run.
    bool Execute();
    // Asks the running loop to stop before the next record; the record being
    // converted completes. Safe to call from an event handler during the run.
    void Stop() { Stopped = true; }
    bool IsStopped() const { return Stopped; }

    // The job's status, the same object for every run: bind an outputer to it.
    TConvertStatus& GetStatus() { return Status; }
    const TConvertStatus& GetStatus() const { return Status; }

    // Error limit; 0 (the default) means no limit.
    int GetMaxErrorCount() const { return MaxErrorCount; }
    void SetMaxErrorCount(int count) { MaxErrorCount = count; }

    // Record errors written to the log in one run.
    static constexpr int MaxLoggedErrors = 5;
    // Least time between two passes of the user-interface event processing.
    static constexpr double RefreshIntervalMs = 1000;

protected:
    // Opens the sources of the run. Nothing in the base.
    virtual void Prepare() {}
    // Clears the logged-error count (the stop flag is cleared when Execute
    // begins, so a Stop during Prepare or Start holds), calls GetTotalCount,
    // then starts the status (OnStart). An override prepares what the total
    // depends on first, then calls this.
    virtual void Start();
    // After the record loop. Nothing in the base. A converter that finishes
    // records after ConvertOneRecord returned (and counts their failures in
    // Status.Failed then) finishes them here; Processed is counted again
    // after it.
    virtual void AfterLoop() {}
    // Unless stopped, aligns the status's total; then finishes the status
    // (OnFinish).
    virtual void Finish();
    // Frees the per-run objects and closes the sources. Runs after every run,
    // also after a Prepare that failed halfway. Nothing in the base.
    virtual void Close() {}
    // True skips Start, the loop and Finish. False in the base.
    virtual bool SkipConversion() { return false; }
    virtual bool HasNext() = 0;
    virtual void Next() = 0;
    virtual void ConvertOneRecord() = 0;
    // True while Status.Total is unknown (negative).
    virtual bool IsTotalUnknown() { return !Status.IsTotalKnown(); }
    // Stores the expected number of records in Status.Total, or
    // TConvertStatus::UnknownTotal when it cannot be learned (never 0 for a
    // failed count).
    virtual void GetTotalCount() = 0;

    // For ConvertOneRecord, after it caught the error of its record and added
    // 1 to Status.Failed: LastErrorText := prefix + CR LF + message, fires
    // OnRecordError, then LogRecordError.
    void RecordError(const std::string& prefix, const std::exception& e);
    void RecordError(const std::string& prefix, const std::string& message);
    // Logs the message (without the record's identification) on "Global" at
    // error level for the first MaxLoggedErrors failing records of a run.
    void LogRecordError(const std::string& message);

    // For a long step before the record loop (a folder scan): true when Stop
    // was called or a signal asked the job to end; otherwise processes pending
    // user-interface events when the last pass is a second old, so a Stop
    // click arrives.
    bool StopRequested();

    // The clock of the event-processing throttle (CurrentTickMs).
    virtual double CurrentTick() const;

    TConvertStatus Status;
    bool Stopped = false;
    int MaxErrorCount = 0;
    int LoggedErrorCount = 0;
    // Records that have passed through the loop in this run; the record being
    // converted is not yet counted.
    int RecordCount = 0;
    // Tick of the last event processing (or of the loop's begin).
    double LastRefreshTick = 0;
    // The window's long work while Execute runs (a Stop from it stops the
    // job as Stop does).
    TLongWork* Work = nullptr;
    // CurrentTickMs() when Execute began.
    double RunStartTick = 0;

private:
    void RunLoop();
    bool ShouldStop();
    bool IsMaxErrorExceeded() const;
    void ReportMaxErrorExceeded();
    bool IsTotalReached();
    void DoAfterConvertSome();
    void ProcessEventsIfDue();
    void UpdateProcessed();
    void CloseAfterError();
};
