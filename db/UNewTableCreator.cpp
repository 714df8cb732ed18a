/*
 * Wires one create-table run: a command with the provider's dictionary and a fresh helper, and a
 * table creator for the database kind writing through a transaction executor. It then runs the
 * command and keeps the command's table name.
 */
#include "db/UNewTableCreator.h"

#include "db/UCreateTableCommand.h"
#include "db/UDBObjectProvider.h"
#include "db/UTableCreateHelper.h"
#include "db/UTableCreator.h"
#include "db/UTableCreatorFactory.h"
#include "db/UTransactionSqlExecutor.h"

#include <stdexcept>

bool TNewTableCreator::Execute()
{
    if (!Provider)
        throw std::runtime_error("No database to create the table in.");
    TCreateTableCommand command(DialogFactory);
    TTableCreateHelper helper;
    command.SetDictionary(Provider->GetDictionary());
    command.SetHelper(&helper);
    // All statements or none: a failing index must not leave the table.
    TTransactionSqlExecutor executor(Provider->GetConnection());
    const std::unique_ptr<TTableCreator> creator = CreateTableCreator(Provider->GetDBType());
    // Checked before the command runs, so an unsupported kind raises without showing the dialog.
    if (!creator)
        throw std::runtime_error("Tables can not be created for the database kind " + Provider->GetDBType() + ".");
    creator->SetSqlExecutor(&executor);
    command.SetTableCreator(creator.get());
    // Cleared so the run starts from an empty proposal.
    helper.TableName.clear();
    const bool created = command.Execute();
    // Read after every run, even when no table was created.
    NewTableName = command.GetTableName();
    return created;
}
