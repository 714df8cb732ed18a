#pragma once
#include "core/UStringUtils.h"

// The fields of a table or query: all of them in result order, the
// large-object fields, and the fields whose values can name files (every
// field but binary large objects; text large objects do).
class TFieldTypesInfo {
public:
    virtual ~TFieldTypesInfo() = default;

    void Clear();

    TStringList AllFields;
    TStringList LobFields;
    TStringList NameFields;
};
