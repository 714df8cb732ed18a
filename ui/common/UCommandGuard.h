#pragma once
// Every slot that runs a command goes through RunGuarded: an exception that
// escapes the command is handed to the application's exception handling
// (logged at error level and reported) and never unwinds through Qt's
// frames. The silent abort ends the command quietly.
#include <functional>

class QAction;
class QObject;

void RunGuarded(const std::function<void()>& command);
// Connects the action's triggered signal to the guarded command.
void ConnectGuarded(QAction* action, QObject* context, std::function<void()> command);
