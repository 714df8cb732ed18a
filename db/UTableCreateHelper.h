#pragma once
// What a table creation starts from: a proposed table name and proposed
// columns, either with their types (FieldTypes, name=type entries) or as
// bare names (FieldNames); and the fixed field-type map.
#include "core/UStringUtils.h"
#include "db/UFieldTypeNameMap.h"

#include <string>

struct TTableCreateHelper {
    std::string TableName;
    TStringList FieldTypes;
    TStringList FieldNames;
    TFieldTypeNameMap TypeMap;
};
