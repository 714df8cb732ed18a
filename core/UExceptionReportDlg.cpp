/*
 * Shows exception reports in a fixed order: an installed handler first, then a modal critical
 * message box when the running application is a widget application, and stderr otherwise.
 */
#include "core/UExceptionReportDlg.h"

#include "core/UTextConv.h"

#include <QApplication>
#include <QMessageBox>

#include <cstdio>

namespace {
TExceptionReportHandler ReportHandler;
}

TExceptionReportHandler SetExceptionReportHandler(TExceptionReportHandler handler)
{
    TExceptionReportHandler previous = std::move(ReportHandler);
    ReportHandler = std::move(handler);
    return previous;
}

void ShowExceptionReport(const std::string& message)
{
    if (ReportHandler) {
        ReportHandler(message);
        return;
    }
    // The cast fails for a plain QCoreApplication or when there is no instance, since a message
    // box needs a widget application.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QMessageBox::critical(nullptr, QStringLiteral("Error Message"), ToQ(message));
        return;
    }
    std::fprintf(stderr, "%s\n", message.c_str());
}
