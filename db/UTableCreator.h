#pragma once
// Turns a table definition (TTableInfo) into a CREATE TABLE statement and
// CREATE INDEX statements, and runs a script through the SQL executor; also
// the rules that clean and check table, column and index names.
//
// Texts are UTF-8 and every length counts bytes; a cut to a length never
// ends inside a character. "Trim" removes the bytes 0 to 32 at both ends.
//
// The statement (CR LF between lines):
//   create table <quoted table> (
//   <quoted column> <type>[ DEFAULT '<default>' ][ not null ][<auto-increment clause>],
//   ...
//   CONSTRAINT <quoted pk_table> PRIMARY KEY(<quoted key columns>)
//   )
// NOT NULL is given exactly to primary-key columns and to columns that alone
// make up a "UNIQUE" index. The constraint line is left out when no column
// is a primary-key column, or when every primary-key column already declared
// the key in its own clause (the SQLite auto-increment clause does); without
// it the last column line has no ",". Column names are made unique (letter
// case ignored) by "_2", "_3", ...; their type, default and flags are looked
// up under the unique name, and a column without a type gets
// DefaultFieldType.
// Indexes: "create [unique ]index <quoted name> on <quoted table> (<quoted
// columns>)" for each index that holds no primary-key column; a name that
// repeats one used before gets "_" and a random number from 0 to 99 in place
// of its last 3 bytes.
#include "core/UStringUtils.h"
#include "db/UDBHelper.h"
#include "db/UFieldInfo.h"

#include <functional>
#include <memory>
#include <string>

struct TTableInfo;
class TSqlExecutor;

class TTableCreator {
public:
    virtual ~TTableCreator();
    TTableCreator(const TTableCreator&) = delete;
    TTableCreator& operator=(const TTableCreator&) = delete;

    // The definition to build (not owned; it must live until GetFullSql).
    void SetTableInfo(TTableInfo* info) { TableInfo = info; }
    // Builds the statements from the definition and rewrites its NotNulls
    // (the flags given there are replaced by the implied ones). Raises when
    // no definition is set.
    void Generate();
    // The CREATE TABLE statement of the last Generate.
    const std::string& GetSql() const { return Sql; }
    // The CREATE INDEX statements of the last Generate, without ";".
    const TStringList& GetIndexSqlList() const { return IndexSqlList; }
    // The column names of the last Generate, made unique.
    const TStringList& GetUniqueFieldNames() const { return UniqueFieldNames; }
    // The statement with ";", then each index statement with ";", on lines
    // of their own.
    std::string GetFullSql() const;
    // Runs the script through the executor and returns its result; an error
    // of the database passes to the caller. Raises when no executor is set.
    bool ExecuteSql(const std::string& sql);

    // Name rules; they never fail.
    std::string NormalizeTableName(const std::string& name) const;
    std::string NormalizeFieldName(const std::string& name) const;
    // Empty when the name is valid, otherwise the message to show. The name
    // is tested as it is.
    std::string ValidateTableName(const std::string& name) const;
    std::string ValidateFieldName(const std::string& name) const;
    std::string ValidateIndexName(const std::string& name) const;

    // The type given to columns without one.
    const std::string& GetDefaultFieldType() const { return DefaultFieldType; }
    // The data types offered for a column.
    const TStringList& GetFieldTypes() const { return FieldTypes; }
    // The whole-table type choices, in lower case.
    const TStringList& GetFieldTypeModes() const { return FieldTypeModes; }
    // The large-object data types.
    const TStringList& GetLobFieldTypes() const { return LobFieldTypes; }
    TDBHelper* GetHelper() const { return Helper.get(); }

    // The source of the numbers (0 to 99) that make a repeated index name
    // unique; pseudo-random unless set.
    void SetRandomSource(std::function<int()> source) { RandomSource = std::move(source); }

    virtual void BeforeExecuteSql();
    virtual void AfterExecuteSql();
    // The dialect's quoted name of the definition's schema and table.
    virtual std::string GetQuotedTableName() const;
    virtual std::string MapFieldType(const std::string& type) const;
    // The column text followed by the auto-increment clause.
    virtual std::string GetAutoIncrementFieldType(const std::string& columnText) const;
    virtual std::string GetTableOptions() const;
    // False when index names are per database, so that the table name is
    // added to them.
    virtual bool IndexNamesPerTable() const;
    virtual void SetSqlExecutor(TSqlExecutor* executor);
    virtual int GetMaxTableNameLength() const;
    // Also the limit of index and constraint names.
    virtual int GetMaxFieldNameLength() const;
    virtual std::string AdjustName(const std::string& name) const;
    virtual bool SupportsAutoIncrement() const;
    virtual bool SupportsDefault() const;
    virtual bool SupportsNotNull() const;
    virtual bool SupportsIndexes() const;

protected:
    TTableCreator();
    // The set-up that needs the variant's own operations; the constructor of
    // each concrete variant calls it once.
    void Initialize();

    virtual void CreateDBHelper() = 0;
    // The DEFAULT clause of FieldInfo.
    virtual std::string GetDefaultClause() const = 0;
    virtual std::string GetAutoIncrementClause() const = 0;
    // Fills FieldTypes and sets DefaultFieldType.
    virtual void FillFieldTypes() = 0;
    virtual void FillLobFieldTypes() = 0;

    std::string Sql;
    TStringList IndexSqlList;
    TStringList QuoteChars;
    TStringList ForbiddenChars;
    TStringList SeparatorChars;
    TStringList FullWidthParens;
    TTableInfo* TableInfo = nullptr;
    TFieldInfo FieldInfo;
    TSqlExecutor* SqlExecutor = nullptr;
    std::unique_ptr<TDBHelper> Helper;
    TStringList UniqueFieldNames;
    std::string DefaultFieldType;
    TStringList FieldTypes;
    TStringList FieldTypeModes;
    TStringList LobFieldTypes;

private:
    std::string NormalizeName(const std::string& name, bool simplifyDots, int maxLength) const;
    std::string ValidateName(const std::string& name, const char* what, int maxLength) const;
    std::string FindInvalidChars(const std::string& name) const;
    static std::string SimplifyDottedName(const std::string& name);
    void AddImpliedNotNulls();
    void BuildCreateTableSql();
    void MakeUniqueFieldNames();
    void LoadFieldInfo(size_t i);
    void BuildIndexSql();
    bool HasPrimaryKeyColumn(const std::string& columns) const;
    std::string MakeIndexName(const std::string& name) const;
    std::string QuoteColumnList(const std::string& columns) const;
    std::string GetQuotedFieldName() const;

    std::function<int()> RandomSource;
};
