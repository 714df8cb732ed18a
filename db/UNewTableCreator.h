#pragma once
// The "Create Table" command: gathers the dictionary, a table creator for
// the database kind and an executor on the logon's connection, and runs the
// create-table dialog with an empty proposal (no name, no columns).
#include "db/UCreateTableDialog.h"

#include <string>

class TDBObjectProvider;

class TNewTableCreator {
public:
    // The program's database objects (not owned).
    void SetDBObjectProvider(TDBObjectProvider* provider) { Provider = provider; }
    // Makes the dialog of each run.
    void SetDialogFactory(TCreateTableDialogFactory factory) { DialogFactory = std::move(factory); }

    // Runs the dialog; true when a table was created. The statements run as
    // one transaction on the provider's connection. Raises when no provider
    // or dialog factory is set, or when the database kind has no table
    // creator. Everything made here is freed before it returns.
    bool Execute();
    // The dialog's table name after the last run.
    const std::string& GetNewTableName() const { return NewTableName; }

private:
    TDBObjectProvider* Provider = nullptr;
    TCreateTableDialogFactory DialogFactory;
    std::string NewTableName;
};
