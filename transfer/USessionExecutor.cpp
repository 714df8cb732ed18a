/*
 * Shared run logic of the task executors: it checks that the outputer is a conversion outputer,
 * binds it to the converter's status and runs the converter. An exception becomes an outputer line
 * and a log entry. Succeeded is reset first, so a run that raises before converting leaves it
 * false.
 */
#include "transfer/USessionExecutor.h"

#include "core/UExceptionStat.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "transfer/UConvertOutputer.h"
#include "transfer/UConvertStatus.h"
#include "transfer/UIterativeConverter.h"

#include <exception>
#include <stdexcept>

TConvertOutputer& TSessionExecutor::RequireConvertOutputer() const
{
    // dynamic_cast gives null both for a missing outputer and for one of another kind; the message
    // tells the two apart.
    auto* outputer = dynamic_cast<TConvertOutputer*>(Outputer);
    if (!outputer)
        throw std::runtime_error(Outputer ? "Invalid outputer: a job reports to a conversion outputer."
                                          : "The job has no outputer to report to.");
    return *outputer;
}

bool TSessionExecutor::RunConverter(TIterativeConverter& converter, const std::string& logPrefix,
                                    const std::string& reportText)
{
    Succeeded = false;
    TConvertOutputer& outputer = RequireConvertOutputer();
    outputer.SetStatus(&converter.GetStatus());
    outputer.Prepare();
    bool result = true;
    try {
        converter.Execute();
    } catch (const std::exception& e) {
        outputer.DoJobError(e.what());
        TLog::Global()->Error(logPrefix + e.what());
        result = false;
    }
    // Example: a run that finishes with 3 failed records returns true but leaves Succeeded false.
    Succeeded = result && converter.GetStatus().Failed == 0;
    // Runs after both paths, so errors logged during a failed run also reach the report.
    TExceptionStat::ReportIfErrors(reportText);
    return result;
}
