#pragma once
// The create-table dialog as the create-table command sees it; the window
// layer implements it, tests may use their own.
#include "core/UStringUtils.h"

#include <functional>
#include <memory>
#include <string>

class TDBDictionary;
class TTableCreator;

class TCreateTableDialog {
public:
    virtual ~TCreateTableDialog() = default;

    // Binds the table creator (not owned) that checks names, builds and runs
    // the statements.
    virtual void SetTableCreator(TTableCreator* creator) = 0;
    // The dictionary (not owned) that offers the schemas.
    virtual void SetDictionary(TDBDictionary* dictionary) = 0;
    // The table name, normalised by the creator's name rules.
    virtual void SetTableName(const std::string& name) = 0;
    // The table-name box's text as it stands.
    virtual std::string GetTableName() const = 0;
    // The name=type columns (not owned) that LoadSourceFields puts into the
    // grid.
    virtual void SetSourceFields(const TStringList* fields) = 0;
    virtual void LoadSourceFields() = 0;
    // Shows the dialog modally; true when a table was created in this run.
    virtual bool RunModal() = 0;
};

using TCreateTableDialogFactory = std::function<std::unique_ptr<TCreateTableDialog>()>;
