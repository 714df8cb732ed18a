#pragma once
#include "app/UDataApp.h"

#include <memory>

class TDBObjectFactory;
class TLobCmdLineProcessor;
class TLobObjectFactory;
class TSessionManager;

// The application object and service locator of the program.
class TQuillary : public TDataApp {
public:
    ~TQuillary() override;

    // The application object as TQuillary; throws "TQuillary not create.".
    static TQuillary* Instance();
    // The application object, or none (for code that also runs without one).
    static TQuillary* InstanceOrNull();

    // The DB object factory of the kind "SQLite": the logon, its connection,
    // the dictionary and the SQL executor of the program.
    TDBObjectFactory* GetDBObjectFactory() const { return DBObjectFactory.get(); }
    TLobObjectFactory* GetLobObjectFactory() const { return LobObjectFactory.get(); }
    TSessionManager* GetSessionManager() const { return SessionManager.get(); }

    // Inherited run, then the application object is freed.
    int Run() override;
    // Runs the command-line processor with the DB object factory and a
    // session object factory of this program; returns its result (whether
    // the logon succeeded). The exit code becomes 0 when the logon and the
    // job succeeded without a failed record, 1 otherwise.
    bool RunCommandLine() override;
    // The platform text, with CR LF + "DB Version: " + the database version
    // added while the connection is open.
    std::string GetSystemInfo() override;

    // Both the logon options of the DB object factory's logon.
    TDBLogonOption* GetSourceLogonOption() override;
    TDBLogonOption* GetTargetLogonOption() override;

    // Closes the connection, then logs on through the logon dialog; true
    // when the connection is open afterwards.
    virtual bool Logon();

protected:
    // Refuses a second instance with a silent abort; a failure while the
    // factories and managers are built is reported, then aborts silently.
    TQuillary();

    // The main window (of the window module) over this object's factories
    // and managers.
    void RunGui() override;

    // The factory of the kind "SQLite". Runs inside the constructor, so it
    // is not virtual: a subclass could not replace it there.
    std::unique_ptr<TDBObjectFactory> CreateDBObjectFactory();
    // A new TLobCmdLineProcessor.
    virtual std::unique_ptr<TLobCmdLineProcessor> CreateCmdLineProcessor();

private:
    void CreateMembers();
    void FreeMembers();

    std::unique_ptr<TDBObjectFactory> DBObjectFactory;
    std::unique_ptr<TLobObjectFactory> LobObjectFactory;
    std::unique_ptr<TSessionManager> SessionManager;
};
