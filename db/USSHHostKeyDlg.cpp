#include "db/USSHHostKeyDlg.h"

#include "core/UApp.h"
#include "core/UTextConv.h"

#include <QApplication>
#include <QMessageBox>

bool AskSSHHostKeyTrust(const std::string& question)
{
    if (!TApp::IsGuiMode() || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    QString text = ToQ(question);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QMessageBox::question(nullptr, QStringLiteral("Confirm"), text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}
