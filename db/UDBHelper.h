#pragma once
// The SQL dialect of one database kind: quoting of names and strings,
// parameter references, a few statement texts and the large-object type
// names. The base gives a neutral dialect; each kind overrides what it does
// differently. A helper holds no state.
#include "core/UStringUtils.h"
#include "platform/sqlite/UFieldType.h"

#include <string>

class TDbConnection;

class TDBHelper {
public:
    virtual ~TDBHelper() = default;

    // The concrete class's name, such as "TSqliteDBHelper".
    virtual std::string ClassName() const = 0;

    virtual std::string QuoteName(const std::string& name) const;
    virtual std::string QuoteTableName(const std::string& schema, const std::string& table) const;
    virtual std::string EscapeString(const std::string& s) const;
    virtual bool DialectFlagA() const;
    virtual int DialectCount() const;
    // No text of the base: a kind without one raises.
    virtual std::string GetUpsertSql(const std::string& schema, const std::string& table, const std::string& keyField,
                                     const TStringList& fields, const TStringList& values) const;
    virtual std::string GetValueParamRef(const std::string& name, const std::string& typeName) const;
    virtual std::string GetKeyParamRef(const std::string& name, const std::string& typeName) const;
    virtual std::string GetCurrentDateExpr() const;
    // Every kind answers this itself.
    virtual bool SupportsStringToDate() const = 0;
    virtual std::string GetStringToDateFunction(TFieldType fieldType) const;
    virtual std::string GetSelectNowSql() const;
    virtual std::string AddRowLimit(const std::string& sql, int count) const;
    virtual std::string GetDateToCharExpr(const std::string& field, const std::string& format) const;
    virtual std::string GetNumberToCharExpr(const std::string& field, const std::string& format) const;
    virtual std::string GetBlobTypeName() const;
    virtual std::string GetClobTypeName() const;
    virtual std::string GetNClobTypeName() const;
    virtual bool DialectFlagB() const;
    virtual bool CanWrapAsSubquery(TDbConnection* connection, const std::string& sql) const;
    virtual bool DialectFlagC() const;
    virtual bool DialectFlagD() const;
    virtual bool DialectFlagE() const;
    // Entries name=type, changed in place.
    virtual void AdjustFieldTypes(TStringList& fieldTypes) const;
};
