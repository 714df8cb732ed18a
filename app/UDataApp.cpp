/*
 * Holds the progress cap and returns the application object as a TDataApp.
 */
#include "app/UDataApp.h"

#include <stdexcept>

int TDataApp::ProgressStepCap = 1000;

TDataApp* TDataApp::Instance()
{
    auto* app = dynamic_cast<TDataApp*>(AppObject);
    if (!app)
        throw std::runtime_error("TDataApp not create.");
    return app;
}

void TDataApp::Initialize()
{
    // Puts the cap back to 1000, discarding any earlier change.
    ProgressStepCap = 1000;
}
