#include "transfer/UIterativeConverter.h"

#include "core/ULog.h"
#include "core/ULongWork.h"
#include "core/ULogger.h"
#include "transfer/UJobInterrupt.h"

#include <QScopedValueRollback>

TIterativeConverter::~TIterativeConverter()
{
    Stop();
}

bool TIterativeConverter::Execute()
{
    Stopped = false;
    // The dialog answers between records; closing it (or the program)
    // meanwhile stops the job.
    TLongWork work([this] { Stopped = true; });
    const QScopedValueRollback<TLongWork*> working(Work, &work);
    // The elapsed time counts the whole run: what Prepare and Start do
    // before the status starts (a folder scan) included.
    RunStartTick = CurrentTickMs();
    LastRefreshTick = CurrentTick();
    try {
        Prepare();
        if (!SkipConversion()) {
            Start();
            RunLoop();
            Finish();
        }
    } catch (...) {
        CloseAfterError();
        throw;
    }
    Close();
    return true;
}

void TIterativeConverter::CloseAfterError()
{
    // The error that ended the run is the one to report; a failing Close
    // after it is only logged.
    try {
        Close();
    } catch (const std::exception& e) {
        TLog::Global()->Error(e.what());
    } catch (...) {
        TLog::Global()->Error("Unknown error while closing the job.");
    }
}

void TIterativeConverter::Start()
{
    LoggedErrorCount = 0;
    GetTotalCount();
    Status.Start(RunStartTick);
}

void TIterativeConverter::Finish()
{
    if (!Stopped)
        Status.AlignTotal();
    Status.Finish();
}

void TIterativeConverter::RunLoop()
{
    RecordCount = 0;
    LastRefreshTick = CurrentTick();
    while (HasNext() && !ShouldStop()) {
        Next();
        ConvertOneRecord();
        DoAfterConvertSome();
        ++RecordCount;
    }
    AfterLoop();
    // A converter may learn of failed records only after they left the loop.
    Status.Processed = RecordCount > Status.Failed ? RecordCount - Status.Failed : 0;
}

bool TIterativeConverter::ShouldStop()
{
    // A signal that ends the job (command line) counts as Stop.
    if (JobInterruptSignal() != 0)
        Stopped = true;
    if (Stopped)
        return true;
    if (IsMaxErrorExceeded()) {
        ReportMaxErrorExceeded();
        return true;
    }
    return IsTotalReached();
}

bool TIterativeConverter::IsMaxErrorExceeded() const
{
    return MaxErrorCount > 0 && Status.Failed > MaxErrorCount;
}

void TIterativeConverter::ReportMaxErrorExceeded()
{
    Status.AbortText = "Maxinum error count (" + std::to_string(MaxErrorCount) + ") exceeded. ";
    TLog::Global()->Info(Status.AbortText);
    Status.FireAbort();
}

bool TIterativeConverter::IsTotalReached()
{
    return !IsTotalUnknown() && Status.Total < RecordCount;
}

bool TIterativeConverter::StopRequested()
{
    if (JobInterruptSignal() != 0)
        Stopped = true;
    if (!Stopped)
        ProcessEventsIfDue();
    return Stopped;
}

void TIterativeConverter::DoAfterConvertSome()
{
    UpdateProcessed();
    Status.FireProgress();
    ProcessEventsIfDue();
}

void TIterativeConverter::ProcessEventsIfDue()
{
    const double now = CurrentTick();
    if (now - LastRefreshTick > RefreshIntervalMs) {
        // Without an application object (or outside Execute) there is
        // nothing to process.
        if (Work)
            Work->Turn();
        LastRefreshTick = now;
    }
}

void TIterativeConverter::UpdateProcessed()
{
    const int processed = RecordCount + 1 - Status.Failed;
    Status.Processed = processed < 0 ? 0 : processed;
}

void TIterativeConverter::RecordError(const std::string& prefix, const std::exception& e)
{
    RecordError(prefix, std::string(e.what()));
}

void TIterativeConverter::RecordError(const std::string& prefix, const std::string& message)
{
    Status.LastErrorText = prefix + "\r\n" + message;
    Status.FireRecordError();
    LogRecordError(message);
}

void TIterativeConverter::LogRecordError(const std::string& message)
{
    if (LoggedErrorCount >= MaxLoggedErrors)
        return;
    TLog::Global()->Error(message);
    ++LoggedErrorCount;
}

double TIterativeConverter::CurrentTick() const
{
    return CurrentTickMs();
}
