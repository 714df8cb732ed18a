/*
 * Shows the main window and runs the event loop until it ends, with the widget user services
 * installed meanwhile. The local TRestore puts the previous services back whenever the function
 * leaves, including by an exception, so nothing keeps pointing at the destroyed services.
 */
#include "ui/URunMainWindow.h"

#include "ui/UMainForm.h"
#include "ui/UMainWindowParts.h"
#include "ui/UQtUserServices.h"
#include "ui/UQuillarySettings.h"

#include <QApplication>

#include <stdexcept>

void RunMainWindow(const TMainFormContext& context)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("Window mode needs a widget application.");
    TQuillarySettings::Load();
    TQtUserServices services;
    TUserServices* previous = TUserServices::Install(&services);
    struct TRestore {
        TUserServices* Previous;
        ~TRestore() { TUserServices::Install(Previous); }
    } restore{previous};
    TMainForm mainForm(context);
    AddMainWindowParts(mainForm, context);
    mainForm.show();
    QApplication::exec();
}
