/*
 * Runs the window-less job: Execute clears the result, ReadParams copies the arguments and
 * attaches a log appender to the "cmdline" logger, then Process does the subclass's work.
 */
#include "transfer/UCmdLineProcessor.h"

#include "core/UApp.h"
#include "core/UFileLogAppender.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UStderrLogAppender.h"

#include <exception>

TCmdLineProcessor::TCmdLineProcessor() : Logger(TLog::GetLogger("cmdline")) {}

TCmdLineProcessor::~TCmdLineProcessor()
{
    RemoveAppender();
}

void TCmdLineProcessor::RemoveAppender()
{
    // The logger holds only a raw pointer to the appender, so the appender leaves the logger
    // before it is freed.
    if (FileAppender) {
        Logger->RemoveAppender(FileAppender.get());
        FileAppender.reset();
    }
}

bool TCmdLineProcessor::Execute()
{
    // Cleared first, so a run that stops in ReadParams or throws never reports an earlier success.
    JobSucceeded = false;
    try {
        if (!ReadParams())
            return false;
        return Process();
    } catch (const std::exception& e) {
        JobSucceeded = false;
        Logger->Error(e.what());
        return false;
    }
}

bool TCmdLineProcessor::ReadParams()
{
    const TStringList& arguments = TApp::GetArguments();
    if (arguments.empty())
        return false;
    Params = arguments;
    LogFile = GetParamValue("logfile");
    // Drops the appender of an earlier call, so a repeated ReadParams leaves one appender on the
    // logger, not two.
    RemoveAppender();
    if (LogFile.empty())
        FileAppender = std::make_unique<TStderrLogAppender>();
    else
        FileAppender = std::make_unique<TFileLogAppender>(LogFile);
    FileAppender->SetInfoLevel();
    Logger->AddAppender(FileAppender.get());
    return true;
}

std::string TCmdLineProcessor::ParamName(const std::string& param)
{
    const size_t pos = param.find('=');
    return pos == std::string::npos ? std::string() : param.substr(0, pos);
}

std::string TCmdLineProcessor::GetParamValue(const std::string& name) const
{
    // Only the first "=" splits: for "LogFile=a=b" a lookup of "logfile" gives "a=b".
    for (const std::string& param : Params) {
        const size_t pos = param.find('=');
        if (pos != std::string::npos && SameText(std::string_view(param).substr(0, pos), name))
            return TrimText(std::string_view(param).substr(pos + 1));
    }
    return std::string();
}
