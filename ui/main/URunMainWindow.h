#pragma once
// The window mode's run: installs the Qt user services, loads the options
// of "config.ini", shows the main window with the context and runs the
// message loop until it ends. Raises std::runtime_error when the program
// has no widget application.
#include "ui/main/UMainFormContext.h"

void RunMainWindow(const TMainFormContext& context);
