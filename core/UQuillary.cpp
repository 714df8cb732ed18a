/*
 * Keeps the one application object in AppObject and builds its members in the constructor; a
 * failed build frees what was made and clears AppObject before aborting. Run deletes the object
 * once the inherited run ends, so it must be made with new and not touched after Run.
 */
#include "core/UQuillary.h"

#include "core/UExceptionReportDlg.h"
#include "core/UExceptions.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "transfer/USessionManager.h"

#include <stdexcept>

TQuillary::TQuillary()
{
    if (AppObject)
        throw EAbort();
    // Set before the members are built, so code run from CreateMembers already finds the instance.
    AppObject = this;
    try {
        CreateMembers();
    } catch (const EAbort&) {
        FreeMembers();
        AppObject = nullptr;
        throw;
    } catch (const std::exception& e) {
        ShowExceptionReport(e.what());
        FreeMembers();
        AppObject = nullptr;
        throw EAbort();
    }
}

TQuillary::~TQuillary()
{
    FreeMembers();
    if (AppObject == this)
        AppObject = nullptr;
}

void TQuillary::CreateMembers()
{
    SessionManager = std::make_unique<TSessionManager>();
}

void TQuillary::FreeMembers()
{
    SessionManager.reset();
}

TQuillary* TQuillary::InstanceOrNull()
{
    return dynamic_cast<TQuillary*>(AppObject);
}

TQuillary* TQuillary::Instance()
{
    auto* app = dynamic_cast<TQuillary*>(AppObject);
    if (!app)
        throw std::runtime_error("TQuillary not create.");
    return app;
}

int TQuillary::Run()
{
    struct TFreeAtEnd {
        TQuillary* App;
        // Runs also when TDataApp::Run throws.
        ~TFreeAtEnd() { delete App; }
    } freeAtEnd{this};
    return TDataApp::Run();
}

bool TQuillary::RunCommandLine()
{
    TLog::Global()->Error("The command line is not available in this build.");
    return false;
}

std::string TQuillary::GetSystemInfo()
{
    return TDataApp::GetSystemInfo();
}

TDBLogonOption* TQuillary::GetSourceLogonOption()
{
    return nullptr;
}

TDBLogonOption* TQuillary::GetTargetLogonOption()
{
    // Target options are the source's, which are null here.
    return GetSourceLogonOption();
}
