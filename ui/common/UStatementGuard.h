#pragma once
// Commands that need the program's connection while a statement runs on it
// (a SQL window's worker has the connection): switched off while the
// connection tells that it is lent (TDbBusySignals), and refused with
// StatementRunsText when they come another way (a double-click, a key).
#include <functional>

class QObject;
class TDbConnection;

extern const char* const StatementRunsText;

// True, after telling the user, while a statement runs on the connection.
bool RefuseWhileStatementRuns(const TDbConnection* connection);
// Calls onChange with true when a statement has run on the connection for
// a moment and with false when it has ended, as long as context lives.
void WatchStatementRuns(TDbConnection* connection, QObject* context, std::function<void(bool runs)> onChange);
