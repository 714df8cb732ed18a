#pragma once
#include "app/UQuillary.h"

// The concrete application object that the entry creates.
class TSqliteQuillary : public TQuillary {
public:
    // The application object, constructed on the first call.
    static TApp* GetApp();

protected:
    TSqliteQuillary() = default;
};
