#pragma once
#include "db/UDBHelper.h"

// The ODBC dialect: the neutral dialect of the base (names unchanged, no
// row limit, no insert-or-update statement).
class TODBCDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TODBCDBHelper"; }
    bool SupportsStringToDate() const override { return false; }
};
