#include "db/UFieldTypeNameMap.h"

namespace {
// One row: a field-type name and its column type in each vocabulary
// (empty: the vocabulary has no entry for it).
struct TTypeRow {
    const char* Name;
    std::array<const char*, TFieldTypeNameMap::Count> Types;
};

// In the order of the lists; "timestamp" and "guid" come after "unknown" in
// every list but the first (see Fill).
const TTypeRow TypeRows[] = {
    {"integer", {"integer", "int", "number", "bigint", "integer", "integer", "integer", "integer"}},
    {"largeint", {"number", "bigint", "number", "bigint", "bigint", "bigint", "bigint", "numeric"}},
    {"bytes", {"longbinary", "binary", "blob", "binary", "graphic(127)", "bit(127)", "string", "varchar(254)"}},
    {"boolean", {"yesno", "bit", "number(1)", "boolean", "smallint", "boolean", "boolean", "logical"}},
    {"string", {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
                "varchar(255)", "varchar(254)"}},
    {"datetime", {"datetime", "datetime", "date", "datetime", "date", "timestamp", "datetime", "datetime"}},
    {"date", {"date", "datetime", "date", "date", "date", "date", "date", "date"}},
    {"time", {"time", "datetime", "date", "time", "time", "time", "time", "datetime"}},
    {"timestamp", {"timestamp", "datetime", "timestamp", "timestamp", "timestamp", "timestamp", "timestamp",
                   "datetime"}},
    {"float", {"number", "float", "number", "float", "double", "numeric", "double", "numeric(15,4)"}},
    {"blob", {"longbinary", "varbinary(MAX)", "blob", "longblob", "blob", "bytea", "blob", "blob"}},
    {"widestring", {"text(255)", "nvarchar(255)", "nvarchar2(255)", "varchar(255)", "vargraphic(255)",
                    "varchar(255)", "vargraphic(255)", "varchar(254)"}},
    {"memo", {"memo", "varchar(MAX)", "clob", "longtext", "blob", "text", "text", "memo"}},
    {"unknown", {"text(255)", "varchar(255)", "varchar2(255)", "varchar(255)", "varchar(255)", "varchar(255)",
                 "varchar(255)", "varchar(254)"}},
    {"guid", {"", "uniqueidentifier", "", "", "", "", "", ""}},
};

void Add(TStringList& list, const TTypeRow& row, std::size_t vocabulary)
{
    if (*row.Types[vocabulary])
        list.push_back(std::string(row.Name) + "=" + row.Types[vocabulary]);
}
}

TFieldTypeNameMap::TFieldTypeNameMap()
{
    const std::string late[] = {"timestamp", "guid"};
    for (std::size_t v = 0; v < Count; ++v) {
        // The first list keeps the row order; the others add the late rows
        // after "unknown".
        for (const TTypeRow& row : TypeRows)
            if (v == Access || (row.Name != late[0] && row.Name != late[1]))
                Add(Lists[v], row, v);
        if (v != Access)
            for (const TTypeRow& row : TypeRows)
                if (row.Name == late[0] || row.Name == late[1])
                    Add(Lists[v], row, v);
    }
}
