/*
 * Runs a command and turns any exception except EAbort into a message. The message goes to the
 * application's handler, or, when there is no application object, to the error log and the
 * exception report.
 */
#include "ui/URunGuarded.h"

#include "core/UApp.h"
#include "core/UExceptionReportDlg.h"
#include "core/UExceptions.h"
#include "core/ULog.h"
#include "core/ULogger.h"

#include <exception>
#include <string>

namespace {
void HandleMessage(const std::string& message)
{
    TApp* app = nullptr;
    try {
        app = TApp::GetApp();
    } catch (const std::exception&) {
        app = nullptr;  // no application object (a test): report directly
    }
    if (app) {
        app->HandleException(message);
        return;
    }
    TLog::Global()->Error(message);
    ShowExceptionReport(message);
}
}

void RunGuarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        HandleMessage(e.what());
    } catch (...) {
        // An exception not derived from std::exception carries no text.
        HandleMessage("Unknown exception");
    }
}
