/*
 * Splits a script by growing a candidate from the last cut to each ";" in turn, cutting only where
 * sqlite3_complete accepts the candidate as whole statements.
 */
#include "platform/sqlite/USqlStatements.h"

#include "core/UStringUtils.h"
#include "platform/sqlite/USqlText.h"

#include <sqlite3.h>

std::vector<std::string> SplitSqlStatements(std::string_view sql)
{
    std::vector<std::string> statements;
    const auto add = [&statements](std::string_view piece) {
        if (!OnlyBlanksAndComments(piece))
            statements.push_back(TrimText(piece));
    };
    size_t start = 0;
    for (size_t pos = sql.find(';'); pos != std::string_view::npos; pos = sql.find(';', pos + 1)) {
        // Copied into a std::string because sqlite3_complete needs zero-terminated text; a
        // rejected candidate is rebuilt longer at the next ";".
        const std::string candidate(sql.substr(start, pos + 1 - start));
        if (sqlite3_complete(candidate.c_str())) {
            add(candidate);
            start = pos + 1;
        }
    }
    if (start < sql.size())
        add(sql.substr(start));
    return statements;
}
