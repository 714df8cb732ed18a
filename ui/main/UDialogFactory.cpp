/*
 * Shows the about box itself and calls the handed-in functions for the other dialogs, skipping any
 * that were never set.
 */
#include "ui/main/UDialogFactory.h"

#include "core/UAppSettings.h"
#include "core/UBoolText.h"
#include "ui/main/UAboutBoxDialog.h"

void TDialogFactory::ShowAbout(QWidget* parent)
{
    TAboutBoxDialog dialog(parent);
    dialog.exec();
}

void TDialogFactory::ShowStartTask()
{
    if (StartTaskDialog)
        StartTaskDialog();
}

void TDialogFactory::ShowStartTaskOnLaunch()
{
    if (!TextToBool(ReadAppSetting(AppSettingShowTaskListOnLaunch), true) || StartTaskShown)
        return;
    ShowStartTask();
    // Marked only after the call returns. With the setting off nothing is marked, and a handler
    // that throws leaves the dialog to be tried again.
    StartTaskShown = true;
}

void TDialogFactory::ShowCheckUpdate()
{
    if (CheckUpdateDialog)
        CheckUpdateDialog();
}

void TDialogFactory::ShowUpgradeNotify()
{
    if (UpgradeNotify)
        UpgradeNotify();
}
