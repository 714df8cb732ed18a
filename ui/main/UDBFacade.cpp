/*
 * Logoff and IsConnected reach the logon and the connection through the provider given to
 * SetDBObjectFactory; without one, Logoff reports success and IsConnected reports false.
 */
#include "ui/main/UDBFacade.h"

#include "db/UDBLogon.h"
#include "db/UDBObjectProvider.h"
#include "platform/sqlite/UDbConnection.h"

bool TDBFacade::Logoff()
{
    if (!DBObjectFactory)
        return true;
    TDBLogon* logon = DBObjectFactory->GetLogon();
    logon->Logoff();
    return !logon->IsConnected();
}

bool TDBFacade::IsConnected() const
{
    const TDbConnection* connection = DBObjectFactory ? DBObjectFactory->GetConnection() : nullptr;
    return connection && connection->IsConnected();
}
