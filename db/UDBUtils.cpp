/*
 * Small helpers over field types and connections: a numeric type test and display formats, short
 * kind names, a connection's display text, and a reopen for DBF connections.
 */
#include "db/UDBUtils.h"

#include "core/UNameValueList.h"
#include "core/UStringUtils.h"
#include "platform/sqlite/UDbConnection.h"

#include <algorithm>

bool IsNumericFieldType(TFieldType fieldType)
{
    switch (fieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
        return true;
    default:
        return false;
    }
}

std::string GetDBTypeShortName(const std::string& kind)
{
    static const struct {
        const char* Part;
        const char* ShortName;
    } names[] = {
        {"postgres", "Postgres"}, {"sql server", "MsSql"}, {"mysql", "Mysql"}, {"sqlite", "Sqlite"}, {"dbf", "DBF"},
    };
    // Matches by substring in lower case, first hit in table order, so "Azure SQL Server" gives
    // MsSql; a kind with no match comes back unchanged.
    const std::string lower = LowerCaseAscii(kind);
    for (const auto& name : names)
        if (lower.find(name.Part) != std::string::npos)
            return name.ShortName;
    return kind;
}

std::string GetConnectionText(const TDbConnection& connection)
{
    std::string text;
    // Each present part adds its own separator, and the trailing ':' is then removed. User sa,
    // server host, port 0 and an empty database build "sa@host:", which ends as "sa@host".
    if (!connection.GetUsername().empty())
        text += connection.GetUsername() + "@";
    if (!connection.GetServer().empty())
        text += connection.GetServer() + ":";
    if (connection.GetPort() > 0)
        text += std::to_string(connection.GetPort()) + ":";
    text += connection.GetDatabase();
    return RemoveTrailingChar(text, ':');
}

void ReopenIfDBF(TDbConnection& connection)
{
    // Only a "DBF" provider is closed and opened again; any other connection is left as it is.
    if (connection.GetProviderName() != "DBF")
        return;
    connection.Disconnect();
    connection.Connect();
}

std::string GetNumericDisplayFormat(TFieldType fieldType, int precision, int size)
{
    // Integer kinds give "#0". ftFloat takes its digit count from precision and ftBCD from size,
    // with negatives clamped to none: ftFloat with precision 3 gives "#0.###", and with -1 gives
    // "#0.". ftCurrency and ftLargeint, though numeric, fall to the empty text.
    switch (fieldType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return "#0";
    case ftFloat:
        return "#0." + std::string(static_cast<size_t>(std::max(precision, 0)), '#');
    case ftBCD:
        return "#0." + std::string(static_cast<size_t>(std::max(size, 0)), '#');
    default:
        return std::string();
    }
}
