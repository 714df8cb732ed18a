/*
 * The application object. The constructor registers it as the one AppObject, then builds the
 * SQLite DB object factory, the LOB factory over it and the session manager. It also publishes the
 * DB factory as both source and destination in the global store. FreeMembers undoes this, clearing
 * each store slot only while it still points at this factory. Command-line and window runs use the
 * same three members. Run deletes the object when it ends.
 */
#include "app/UQuillary.h"

#include "app/UDBObjectFactory.h"
#include "core/UExceptionReport.h"
#include "app/ULobObjectFactory.h"
#include "app/UWindowMode.h"
#include "core/UExceptions.h"
#include "db/UDBGlobalStore.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "platform/sqlite/UDbConnection.h"
#include "transfer/ULobCmdLineProcessor.h"
#include "transfer/UQuillarySessionObjectFactory.h"
#include "transfer/USessionManager.h"

#include <stdexcept>

TQuillary::TQuillary()
{
    // A second construction throws before AppObject changes, so the first instance stays
    // registered.
    if (AppObject)
        throw EAbort();
    // Set before the members are built. Every failure path below resets it to null, so a later
    // construction can start again.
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
    DBObjectFactory = CreateDBObjectFactory();
    TDBGlobalStore::SourceFactory = DBObjectFactory.get();
    TDBGlobalStore::DestFactory = DBObjectFactory.get();
    LobObjectFactory = std::make_unique<TLobObjectFactory>(DBObjectFactory.get());
    SessionManager = std::make_unique<TSessionManager>();
}

void TQuillary::FreeMembers()
{
    // The store is cleared only if it still points at this factory, so a factory placed there by
    // other code is left alone.
    if (TDBGlobalStore::SourceFactory == DBObjectFactory.get())
        TDBGlobalStore::SourceFactory = nullptr;
    if (TDBGlobalStore::DestFactory == DBObjectFactory.get())
        TDBGlobalStore::DestFactory = nullptr;
    DBObjectFactory.reset();
    LobObjectFactory.reset();
    SessionManager.reset();
}

std::unique_ptr<TDBObjectFactory> TQuillary::CreateDBObjectFactory()
{
    return std::make_unique<TDBObjectFactory>("SQLite");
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
    // The guard deletes the object even when TDataApp::Run throws, and the destructor then clears
    // AppObject. After Run, this pointer must not be used.
    struct TFreeAtEnd {
        TQuillary* App;
        ~TFreeAtEnd() { delete App; }
    } freeAtEnd{this};
    return TDataApp::Run();
}

std::unique_ptr<TLobCmdLineProcessor> TQuillary::CreateCmdLineProcessor()
{
    return std::make_unique<TLobCmdLineProcessor>();
}

bool TQuillary::RunCommandLine()
{
    // Stays 1 if Execute throws, so an aborted run reports failure.
    ExitCode = 1;
    std::unique_ptr<TLobCmdLineProcessor> processor = CreateCmdLineProcessor();
    processor->SetDBObjectFactory(DBObjectFactory.get());
    auto sessionObjectFactory =
        std::make_unique<TQuillarySessionObjectFactory>(LobObjectFactory.get(), SessionManager->GetSavedTasks());
    processor->SetSessionObjectFactory(sessionObjectFactory.get());
    const bool result = processor->Execute();
    ExitCode = processor->Succeeded() ? 0 : 1;
    // The processor is freed before the session object factory it holds a pointer to.
    processor.reset();
    sessionObjectFactory.reset();
    return result;
}

std::string TQuillary::GetSystemInfo()
{
    std::string info = TDataApp::GetSystemInfo();
    // While the factory is absent, or its connection is closed, the text is returned unchanged.
    const TDbConnection* connection = DBObjectFactory ? DBObjectFactory->GetConnection() : nullptr;
    if (connection && connection->IsConnected())
        info += "\r\nDB Version: " + connection->GetServerVersion();
    return info;
}

TDBLogonOption* TQuillary::GetSourceLogonOption()
{
    return DBObjectFactory ? DBObjectFactory->GetLogon()->GetLogonOption() : nullptr;
}

TDBLogonOption* TQuillary::GetTargetLogonOption()
{
    return GetSourceLogonOption();
}

bool TQuillary::Logon()
{
    // Disconnecting first makes the dialog always start from a closed connection, even when a
    // logon is already open.
    DBObjectFactory->GetConnection()->Disconnect();
    return DBObjectFactory->GetLogon()->LogonWithDialog();
}

void TQuillary::RunGui()
{
    GetWindowMode().RunMainWindow(*this);
}
