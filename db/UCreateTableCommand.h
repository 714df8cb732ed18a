#pragma once
// Prepares and runs the create-table dialog: the proposed table name and
// columns of a TTableCreateHelper, the dictionary and the table creator.
#include "core/UStringUtils.h"
#include "db/UCreateTableDialog.h"

#include <memory>
#include <string>

class TDBDictionary;
class TTableCreator;
struct TTableCreateHelper;

class TCreateTableCommand {
public:
    // Makes the dialog through the factory.
    explicit TCreateTableCommand(const TCreateTableDialogFactory& dialogFactory);
    ~TCreateTableCommand();
    TCreateTableCommand(const TCreateTableCommand&) = delete;
    TCreateTableCommand& operator=(const TCreateTableCommand&) = delete;

    // Neither object is owned.
    void SetDictionary(TDBDictionary* dictionary) { Dictionary = dictionary; }
    void SetHelper(TTableCreateHelper* helper) { Helper = helper; }
    // Also hands the creator to the dialog.
    void SetTableCreator(TTableCreator* creator);

    // Fills the dialog (name, columns) and runs it; true when a table was
    // created. Raises when no helper is set.
    bool Execute();
    std::string GetTableName() const;

    // The columns handed to the dialog: the helper's typed columns, else its
    // bare names with the creator's default type (BuildFieldList).
    const TStringList& GetFieldList() const { return FieldList; }
    // FieldList from the helper's bare names: an empty name at position i
    // (from 0) becomes "Field_<i>", a name already in the list (letter case
    // ignored) gets the first free "_2", "_3", ...; each gets the default type.
    void BuildFieldList();

private:
    TStringList FieldList;
    TTableCreateHelper* Helper = nullptr;
    TTableCreator* TableCreator = nullptr;
    std::unique_ptr<TCreateTableDialog> Dialog;
    TDBDictionary* Dictionary = nullptr;
};
