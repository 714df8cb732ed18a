#pragma once
// What the two halves of the result set share: the kinds of numeric
// fields. Included only by USqlResultSet.cpp (the rows, fetching and
// counting) and USqlResultSetEdit.cpp (the edit buffer and writing a row
// back).
#include "db/USqlResultSet.h"
#include "db/USqlRowStore.h"

#include <sqlite3.h>  // the column-type constants only

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SqlResultSetParts {

inline bool IsIntegerKind(TFieldType kind)
{
    return kind == ftSmallint || kind == ftInteger || kind == ftWord || kind == ftLargeint || kind == ftAutoInc ||
           kind == ftBoolean;
}

inline bool IsRealKind(TFieldType kind)
{
    return kind == ftFloat || kind == ftCurrency || kind == ftBCD;
}

}  // namespace SqlResultSetParts

