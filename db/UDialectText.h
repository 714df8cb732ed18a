#pragma once
// Text pieces that several SQL dialects build alike: enclosed names, the
// "select top" row limit and the terms of insert-or-update statements.
#include "core/UStringUtils.h"

#include <string>

class TDBHelper;

// The name between open and close, every close character inside written
// twice, so that no name can end its quotes early: EncloseName("a]b", '[',
// ']') gives "[a]]b]", EncloseName("a\"b", '"', '"') gives "\"a\"\"b\"".
std::string EncloseName(const std::string& name, char open, char close);

// "select top " + count + the text after the first "select" (letter case
// ignored) of sql: "select * from t" with 10 gives "select top 10 * from t".
// A text without "select" is returned unchanged.
std::string AddSelectTop(const std::string& sql, int count);

// sql + " limit " + count.
std::string AppendLimit(const std::string& sql, int count);

// The lines joined by CR LF, none after the last.
std::string JoinSqlLines(const TStringList& lines);

// The terms of an insert-or-update statement, built with the dialect's own
// QuoteName and QuoteTableName. Values[i] belongs to Fields[i]; a missing
// value counts as empty.
struct TUpsertTerms {
    TUpsertTerms(const TDBHelper& helper, const std::string& schema, const std::string& table,
                 const std::string& keyField, const TStringList& fields, const TStringList& values);

    std::string QuotedTable;
    std::string ColumnList;          // quoted fields joined by ","
    std::string ValueList;           // values unchanged, joined by ","
    std::string AssignmentList;      // quoted field=value of every field but the key field (exact match)
    std::string FullAssignmentList;  // the same, key field included
    std::string QuotedKey;
    // Quoted key field + "=" + the value at its position in the fields (name
    // compared without regard to letter case). Raises when the key field is
    // not one of the fields.
    std::string KeyCondition() const;

private:
    std::string KeyField;
    std::string KeyValue;
    bool KeyFound = false;
};
