/*
 * Wraps Qt's event dispatch so that an exception thrown by a handler is classified and reported
 * here, instead of propagating out of notify.
 */
#include "app/window/UGuiApplication.h"

#include "core/UApp.h"
#include "core/UExceptions.h"
#include "core/ULog.h"
#include "core/ULogger.h"

#include <cstdio>
#include <exception>

bool TGuiApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException();
        // The event counts as not handled.
        return false;
    }
}

void TGuiApplication::HandleCurrentException()
{
    std::string message;
    try {
        // Rethrows the exception in flight so it can be sorted by type. This must be called only
        // from inside a catch handler; with no active exception, throw calls std::terminate.
        throw;
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        message = e.what();
    } catch (...) {
        message = "Unknown exception";
    }
    try {
        TApp::GetApp()->HandleException(message);
    } catch (...) {
        // No application object (or its handler failed): keep the message.
        TLog::Global()->Error(message);
        std::fprintf(stderr, "%s\n", message.c_str());
    }
}
