/*
 * Keeps commands away from a connection that is running a statement, refusing them with a message
 * or reporting busy changes to a callback.
 */
#include "ui/common/UStatementGuard.h"

#include "core/UUserServices.h"
#include "platform/sqlite/UDbConnection.h"

const char* const StatementRunsText = "Another statement is running: wait for it to end or stop it.";

bool RefuseWhileStatementRuns(const TDbConnection* connection)
{
    if (!connection || !connection->IsBusy())
        return false;
    TUserServices::Get().ShowMessage(StatementRunsText);
    return true;
}

void WatchStatementRuns(TDbConnection* connection, QObject* context, std::function<void(bool runs)> onChange)
{
    if (!connection)
        return;
    // Tying the connection to context ends the callbacks when context is destroyed.
    QObject::connect(connection->BusySignals(), &TDbBusySignals::BusyChanged, context, std::move(onChange));
}
