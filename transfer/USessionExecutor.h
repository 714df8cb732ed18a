#pragma once
// Runs one task session with one outputer: hands the session to the
// executor's converter, binds the outputer to the converter's status, runs
// the converter and turns a job-level error into an outputer line and an
// error line on "Global". Afterwards, in window mode, anything logged at
// error level during the job opens the exception report.
//
// Calling order: SetSession, SetOutputer (and SetRunMode on the command
// line), then Execute, any number of times; Stop at any time during Execute
// (from an event handler that runs while the converter processes events).
#include <string>

class TConvertOutputer;
class TIterativeConverter;
class TOutputer;
class TTaskSession;

// Who runs the job: a dialog, or the command line. On the command line an
// export does not count its rows first (nothing shows its progress).
enum class TRunMode { Dialog = 0, CommandLine = 1 };

class TSessionExecutor {
public:
    TSessionExecutor() = default;
    virtual ~TSessionExecutor() = default;
    TSessionExecutor(const TSessionExecutor&) = delete;
    TSessionExecutor& operator=(const TSessionExecutor&) = delete;

    // The session to run (not owned).
    virtual void SetSession(TTaskSession* session) { Session = session; }
    // Runs the job. The session must be of the executor's kind and the
    // outputer a conversion outputer: otherwise Execute raises at once.
    // Every other error of the job is caught: it is written to the outputer
    // and logged, and the result is false. True when the job ran to its end
    // (records may have failed: see LastRunSucceeded).
    virtual bool Execute() = 0;
    // Ends the running job after the record being converted.
    virtual void Stop() = 0;

    // The outputer the job reports to (not owned).
    void SetOutputer(TOutputer* outputer) { Outputer = outputer; }
    void SetRunMode(TRunMode runMode) { RunMode = runMode; }

    TTaskSession* GetSession() const { return Session; }
    TOutputer* GetOutputer() const { return Outputer; }
    TRunMode GetRunMode() const { return RunMode; }
    // True when the last Execute ran the job to its end without a failed
    // record; false before the first run.
    bool LastRunSucceeded() const { return Succeeded; }

protected:
    // The outputer as a conversion outputer; raises when it is none.
    TConvertOutputer& RequireConvertOutputer() const;
    // Binds the outputer to the converter's status, runs the converter and
    // handles a job error: the outputer gets its message, "Global" gets
    // logPrefix + the message at error level, and the result is false. In
    // both cases reportText goes to the exception report when anything was
    // logged at error level (window mode only).
    bool RunConverter(TIterativeConverter& converter, const std::string& logPrefix,
                      const std::string& reportText);

    TTaskSession* Session = nullptr;
    TOutputer* Outputer = nullptr;
    TRunMode RunMode = TRunMode::Dialog;
    // See LastRunSucceeded.
    bool Succeeded = false;
};
