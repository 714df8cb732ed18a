#pragma once
// Runs the work of a window's command (a button click, a menu item) so that
// an exception never escapes into the event loop: it goes to the
// application's exception handling (logged at error level and shown in the
// exception report); a silent abort (EAbort) ends the command quietly.
#include <functional>

void RunGuarded(const std::function<void()>& command);
