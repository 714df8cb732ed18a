// Program entry: with any command-line argument the program runs without a
// window (QCoreApplication, no display needed); without, it opens the main
// window. The mode is chosen before any Qt object exists.
#include "core/UAppUtils.h"
#include "core/UExceptions.h"
#include "app/UGuiApplication.h"
#include "app/UModules.h"
#include "app/USqliteQuillary.h"
#include "core/UExceptionReport.h"
#include "ui/UExceptionReportDlg.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    TApp::SetCommandLine(argc, argv);
    std::unique_ptr<QCoreApplication> qtApplication;
    if (argc > 1)
        qtApplication = std::make_unique<QCoreApplication>(argc, argv);
    else {
        qtApplication = std::make_unique<TGuiApplication>(argc, argv);
        SetExceptionReportDialog(ShowExceptionReportDialog);
    }
    QCoreApplication::setApplicationName(QStringLiteral("SqliteQuillary"));

    InitProgramModules();
    EnsureAppDataDir();
    int exitCode = 0;
    try {
        exitCode = TSqliteQuillary::GetApp()->Run();
    } catch (const EAbort&) {
        exitCode = 1;  // the program could not start (already reported)
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        exitCode = 1;
    }
    DoneProgramModules();
    return exitCode;
}
