/*
 * Runs commands inside a catch-all so that no exception leaves a slot. A standard exception's
 * message, or "Unknown exception", goes to the application's handler, or to the global log and the
 * report if that handler throws. EAbort ends the command without a word.
 */
#include "ui/common/UCommandGuard.h"

#include "core/UApp.h"
#include "core/UExceptionReport.h"
#include "core/UExceptions.h"
#include "core/ULog.h"
#include "core/ULogger.h"

#include <QAction>

#include <exception>
#include <string>

namespace {
void Handle(const std::string& message)
{
    try {
        TApp::GetApp()->HandleException(message);
    } catch (...) {
        // No application object (tests, start-up): log and report directly.
        TLog::Global()->Error(message);
        ShowExceptionReport(message);
    }
}
}

void RunGuarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        Handle(e.what());
    } catch (...) {
        Handle("Unknown exception");
    }
}

void ConnectGuarded(QAction* action, QObject* context, std::function<void()> command)
{
    // The lambda owns the moved command, so it lives as long as the connection, and Qt drops the
    // connection when the context object is destroyed.
    QObject::connect(action, &QAction::triggered, context, [command = std::move(command)] { RunGuarded(command); });
}
