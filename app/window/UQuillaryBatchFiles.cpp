/*
 * Connects a batch-file creator to the application's logon options. While this object lives, the
 * creator is registered as the session manager's batch-file handler.
 */
#include "app/window/UQuillaryBatchFiles.h"

#include "app/UQuillary.h"
#include "db/UDBLogonOption.h"
#include "transfer/USessionManager.h"

TQuillaryBatchFiles::TQuillaryBatchFiles(TQuillary& app)
    : App(app), Creator([&app] { return app.GetSourceLogonOption(); }, [&app] { return app.GetTargetLogonOption(); })
{
    Creator.Kind = "task";
    App.GetSessionManager()->SetBatchFileHandler(
        [this](const std::string& taskFile) { Creator.ExecuteForSession(taskFile); });
}

TQuillaryBatchFiles::~TQuillaryBatchFiles()
{
    // Clears the handler so the session manager never calls through the captured this of a
    // destroyed object.
    App.GetSessionManager()->SetBatchFileHandler({});
}
