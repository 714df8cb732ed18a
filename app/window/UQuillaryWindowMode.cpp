// The program's window mode: the widget application, the logon dialog and
// the main window over the application object's factories and managers.
#include "app/UDBObjectFactory.h"
#include "app/ULobObjectFactory.h"
#include "app/UQuillary.h"
#include "app/UWindowMode.h"
#include "app/window/UGuiApplication.h"
#include "app/window/UQuillaryBatchFiles.h"
#include "core/UExceptionReport.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/UProgramIcon.h"
#include "ui/report/UExceptionReportDlg.h"
#include "ui/main/URunMainWindow.h"
#include "ui/logon/USqliteLogonForm.h"

namespace {
// The only window mode the module exports. QuillaryWindowMode returns a static instance of it,
// which lives until the process exits.
class TQuillaryWindowMode : public TWindowMode {
public:
    std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv) override
    {
        auto application = std::make_unique<TGuiApplication>(argc, argv);
        InstallAccessibleNames();
        QApplication::setWindowIcon(ProgramIcon());
        // Installed here for the whole application. RunMainWindow installs it again because it
        // removes the dialog when it returns.
        SetExceptionReportDialog(ShowExceptionReportDialog);
        return application;
    }

    std::unique_ptr<TDBLogonDialog> CreateLogonForm(const std::string& dbType) override
    {
        if (dbType == "SQLite")
            return std::make_unique<TSqliteLogonForm>();
        return nullptr;
    }

    void RunMainWindow(TQuillary& app) override
    {
        // Installed again because the guard below clears the dialog when the main window returns,
        // whether normally or by exception.
        SetExceptionReportDialog(ShowExceptionReportDialog);
        struct TRemoveDialogAtEnd {
            ~TRemoveDialogAtEnd() { SetExceptionReportDialog({}); }
        } removeDialogAtEnd;
        // Declared after the guard, so it is destroyed before the dialog hook is removed. It also
        // outlives the main window, so the reference held by CreateBatchFile stays valid.
        TQuillaryBatchFiles batchFiles(app);
        TMainFormContext context;
        context.DBObjects = app.GetDBObjectFactory();
        context.LobObjects = app.GetLobObjectFactory();
        context.SessionManager = app.GetSessionManager();
        context.CreateBatchFile = [&batchFiles] { batchFiles.Execute(); };
        ::RunMainWindow(context);
    }
};
}

extern "C" TWindowMode* QuillaryWindowMode()
{
    // A function-local static: built on the first call, and the same pointer is returned every
    // time after.
    static TQuillaryWindowMode windowMode;
    return &windowMode;
}
