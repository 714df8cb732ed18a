#pragma once
#include "db/UDBHelper.h"

// The Access dialect: names in brackets ("]" inside doubled), "select top"
// as the row limit, "OLE Object" and "Memo" as the large-object types, no
// insert-or-update statement.
class TAccessDBHelper : public TDBHelper {
public:
    std::string ClassName() const override { return "TAccessDBHelper"; }
    std::string QuoteName(const std::string& name) const override;
    bool SupportsStringToDate() const override { return false; }
    std::string AddRowLimit(const std::string& sql, int count) const override;
    std::string GetBlobTypeName() const override { return "OLE Object"; }
    std::string GetClobTypeName() const override { return "Memo"; }
};
