/*
 * Builds the data-access messages, marked "data-access: ", and throws them as std::runtime_error.
 */
#include "platform/sqlite/UDbError.h"

#include <sqlite3.h>

#include <stdexcept>

std::string DataAccessMessage(const std::string& text)
{
    return "data-access: " + text;
}

void RaiseDataAccessError(const std::string& text)
{
    throw std::runtime_error(DataAccessMessage(text));
}

void RaiseSqliteError(sqlite3* db, int resultCode, const std::string& context)
{
    std::string message;
    // Only the primary codes (low byte) are compared, so the connection's message is used when it
    // is about this failure; otherwise the result code's generic text is used.
    if (db && (sqlite3_extended_errcode(db) & 0xff) == (resultCode & 0xff))
        message = sqlite3_errmsg(db);
    else
        message = sqlite3_errstr(resultCode);
    RaiseDataAccessError(context.empty() ? message : context + ": " + message);
}

std::string QuotedForMessage(const std::string& name)
{
    return "\"" + name + "\"";
}
