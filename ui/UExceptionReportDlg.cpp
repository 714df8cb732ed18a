/*
 * Shows the message in a critical message box that has no parent window.
 */
#include "ui/UExceptionReportDlg.h"

#include "core/UTextConv.h"

#include <QMessageBox>

void ShowExceptionReportDialog(const std::string& message)
{
    QMessageBox::critical(nullptr, QStringLiteral("Error Message"), ToQ(message));
}
