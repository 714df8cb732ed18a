// Program entry: with any command-line argument the program runs without a
// window (QCoreApplication, no display needed, the window module never
// loaded); without, it loads the window module and opens the main window.
// The mode is chosen before any Qt object exists.
#include "core/UAppUtils.h"
#include "core/UExceptions.h"
#include "app/UModules.h"
#include "app/USqliteQuillary.h"
#include "app/UWindowMode.h"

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
        try {
            qtApplication = GetWindowMode().CreateApplication(argc, argv);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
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
