#pragma once
// Errors of the data-access layer: every message carries the marker
// "data-access" (the exception report heads such messages "Database Error").
#include <string>

struct sqlite3;

// "data-access: " + text.
std::string DataAccessMessage(const std::string& text);
[[noreturn]] void RaiseDataAccessError(const std::string& text);
// "data-access: " + context + ": " + SQLite's message for the connection
// (without context: the message alone after the marker). When the
// connection holds no message for this result code, the code's own text.
[[noreturn]] void RaiseSqliteError(sqlite3* db, int resultCode, const std::string& context = std::string());
// Double quotes around a name for messages: "name".
std::string QuotedForMessage(const std::string& name);
