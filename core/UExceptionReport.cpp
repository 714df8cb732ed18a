/*
 * Sends each exception report to the replacement handler if one is set, otherwise to the installed
 * dialog, otherwise to stderr. The two handlers are kept in separate variables, so installing the
 * dialog never displaces a replacement handler.
 */
#include "core/UExceptionReport.h"

#include <cstdio>

namespace {
TExceptionReportHandler ReportHandler;
TExceptionReportHandler ReportDialog;
}

void SetExceptionReportDialog(TExceptionReportHandler dialog)
{
    ReportDialog = std::move(dialog);
}

TExceptionReportHandler SetExceptionReportHandler(TExceptionReportHandler handler)
{
    TExceptionReportHandler previous = std::move(ReportHandler);
    ReportHandler = std::move(handler);
    return previous;
}

void ShowExceptionReport(const std::string& message)
{
    if (ReportHandler)
        ReportHandler(message);
    else if (ReportDialog)
        ReportDialog(message);
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}
