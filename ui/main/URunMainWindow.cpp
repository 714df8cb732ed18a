/*
 * Starts window mode: it checks for a widget application, loads the options and swaps in the Qt
 * user services for the length of the run. It then blocks in the event loop while the main form is
 * shown.
 */
#include "ui/main/URunMainWindow.h"

#include "ui/main/UMainForm.h"
#include "ui/main/UMainWindowParts.h"
#include "ui/common/UFocusReturn.h"
#include "ui/common/UQtUserServices.h"
#include "ui/main/UQuillarySettings.h"

#include <QApplication>

#include <stdexcept>

void RunMainWindow(const TMainFormContext& context)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("Window mode needs a widget application.");
    TQuillarySettings::Load();
    TQtUserServices services;
    TUserServices* previous = TUserServices::Install(&services);
    // The guard's destructor puts the earlier services back when the function leaves, also when
    // the form or exec raises.
    struct TRestore {
        TUserServices* Previous;
        ~TRestore() { TUserServices::Install(Previous); }
    } restore{previous};
    InstallFocusReturn();
    TMainForm mainForm(context);
    AddMainWindowParts(mainForm, context);
    mainForm.show();
    QApplication::exec();
}
