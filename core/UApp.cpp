/*
 * Holds the process command line in file-level variables and drives the application object through
 * its run. Run calls Initialize, then either the command-line job or the window mode. Window mode
 * attaches an error-level file appender to the global log and starts the exception statistics
 * around RunGui, and StopLogging undoes both, also from the destructor. SetCommandLine must come
 * before construction, because the constructor takes AppName from the stored executable path.
 */
#include "core/UApp.h"

#include "core/UAppUtils.h"
#include "core/UExceptionReportDlg.h"
#include "core/UExceptionStat.h"
#include "core/UFileLogAppender.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "ui/URunMainWindow.h"

#include <stdexcept>

TApp* TApp::AppObject = nullptr;

namespace {
std::vector<std::string> Arguments;
std::string ExecutablePath;
}

TApp::TApp() : AppName(ExtractAppName(ExecutablePath)) {}

TApp::~TApp()
{
    StopLogging();
}

TApp* TApp::GetApp()
{
    if (!AppObject)
        throw std::runtime_error("TApp not create.");
    return AppObject;
}

bool TApp::IsGuiMode()
{
    return AppObject && AppObject->GuiMode;
}

void TApp::SetCommandLine(int argc, const char* const* argv)
{
    Arguments.clear();
    ExecutablePath.clear();
    // A missing argv[0] leaves the path empty, which gives an empty AppName; null later arguments
    // are kept as empty strings so argument positions stay the same.
    if (argc > 0 && argv[0])
        ExecutablePath = argv[0];
    for (int i = 1; i < argc; ++i)
        Arguments.emplace_back(argv[i] ? argv[i] : "");
}

const std::vector<std::string>& TApp::GetArguments()
{
    return Arguments;
}

const std::string& TApp::GetExecutablePath()
{
    return ExecutablePath;
}

std::string TApp::ExtractAppName(const std::string& executablePath)
{
    const size_t slash = executablePath.find_last_of('/');
    std::string name = slash == std::string::npos ? executablePath : executablePath.substr(slash + 1);
    // Example: "/opt/q/tool.exe" becomes "tool"; the first ".exe" anywhere in the name is cut, so
    // "a.exe.b" becomes "a.b".
    const size_t ext = name.find(".exe");
    if (ext != std::string::npos)
        name.erase(ext, 4);
    return name;
}

bool TApp::HasParameters()
{
    return !Arguments.empty();
}

int TApp::Run()
{
    TLog::Global()->Debug("Start " + AppName);
    Initialize();
    if (HasParameters()) {
        // The exit code says whether the job succeeded (RunCommandLine sets
        // it); an exception that ends the run is a failure.
        try {
            RunCommandLine();
        } catch (const std::exception& e) {
            TLog::Global()->Debug(e.what());
            ExitCode = 1;
        }
    } else {
        GuiMode = true;
        StartLogging();
        // Logging is stopped before the rethrow so the appender leaves the global log even when
        // the window mode fails.
        try {
            RunGui();
        } catch (...) {
            StopLogging();
            throw;
        }
        StopLogging();
    }
    return ExitCode;
}

std::string TApp::GetSystemInfo()
{
    return GetOSName();
}

void TApp::HandleException(const std::string& message)
{
    TLog::Global()->Error(message);
    ReportException(message);
    TExceptionStat::Clear();
}

void TApp::ReportException(const std::string& message)
{
    // In command-line mode the message is only logged, and no dialog is shown.
    if (GuiMode)
        ShowExceptionReport(message);
}

void TApp::StartFileLog()
{
    EnsureAppDataDir();
    FileLogAppender = std::make_unique<TFileLogAppender>(GetExceptionLogFileName());
    FileLogAppender->SetErrorLevel();
    TLog::Global()->AddAppender(FileLogAppender.get());
}

void TApp::StartLogging()
{
    StartFileLog();
    TExceptionStat::Start();
}

void TApp::StopLogging()
{
    // The appender pointer serves as the running flag, so a second call, or the destructor after a
    // normal stop, does nothing.
    if (FileLogAppender) {
        TLog::Global()->RemoveAppender(FileLogAppender.get());
        FileLogAppender.reset();
        TExceptionStat::Stop();
    }
}

void TApp::RunGui()
{
    RunMainWindow(TMainFormContext());
}
