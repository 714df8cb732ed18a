#pragma once
// Fixed maps from field-type names ("integer", "blob", "memo", ...) to the
// column types of eight database vocabularies, as name=type lists
// (core/UNameValueList.h): Access, SQL Server, Oracle, MySQL, DB2,
// PostgreSQL, a generic one, and DBF. Only SQL Server knows "guid".
#include "core/UStringUtils.h"

#include <array>
#include <cstddef>

class TFieldTypeNameMap {
public:
    enum TVocabulary : std::size_t { Access, MsSql, Oracle, Mysql, DB2, Postgres, Generic, DBF, Count };

    TFieldTypeNameMap();

    const TStringList& GetList(TVocabulary vocabulary) const { return Lists[vocabulary]; }

private:
    std::array<TStringList, Count> Lists;
};
