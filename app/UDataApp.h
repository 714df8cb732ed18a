#pragma once
#include "core/UApp.h"

class TDBLogonOption;

// Data-application level: source and target logon options, ProgressStepCap.
class TDataApp : public TApp {
public:
    // The application object as TDataApp; throws "TDataApp not create.".
    static TDataApp* Instance();

    // The largest number of records between two progress updates.
    static int ProgressStepCap;

    void Initialize() override;
    virtual TDBLogonOption* GetSourceLogonOption() = 0;
    virtual TDBLogonOption* GetTargetLogonOption() = 0;
};
