#pragma once
#include "core/UDataApp.h"

#include <memory>

class TSessionManager;

// The application object and service locator of the program.
class TQuillary : public TDataApp {
public:
    ~TQuillary() override;

    // The application object as TQuillary; throws "TQuillary not create.".
    static TQuillary* Instance();
    // The application object, or none (for code that also runs without one).
    static TQuillary* InstanceOrNull();

    TSessionManager* GetSessionManager() const { return SessionManager.get(); }

    // Inherited run, then the application object is freed.
    int Run() override;
    bool RunCommandLine() override;
    std::string GetSystemInfo() override;

    TDBLogonOption* GetSourceLogonOption() override;
    TDBLogonOption* GetTargetLogonOption() override;

protected:
    // Refuses a second instance with a silent abort; a failure while the
    // factories and managers are built is reported, then aborts silently.
    TQuillary();

private:
    void CreateMembers();
    void FreeMembers();

    std::unique_ptr<TSessionManager> SessionManager;
};
