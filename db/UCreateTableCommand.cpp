/*
 * Wraps a create-table dialog made by a factory and fills it before showing it. Callers set the
 * dictionary, the helper and the table creator, then call Execute. Execute passes the dictionary
 * and the proposed table name to the dialog and fills FieldList. It then hands the dialog a
 * pointer to FieldList, loads the grid and runs the dialog modally. FieldList is a member, so it
 * must outlive the dialog's use of that pointer.
 */
#include "db/UCreateTableCommand.h"

#include "core/UNameValueList.h"
#include "db/UTableCreateHelper.h"
#include "db/UTableCreator.h"

#include <stdexcept>

TCreateTableCommand::TCreateTableCommand(const TCreateTableDialogFactory& dialogFactory)
    : Dialog(dialogFactory ? dialogFactory() : nullptr)
{
    if (!Dialog)
        throw std::runtime_error("No create-table dialog.");
}

TCreateTableCommand::~TCreateTableCommand() = default;

void TCreateTableCommand::SetTableCreator(TTableCreator* creator)
{
    // The creator is kept so that BuildFieldList can ask it for the default column type. It must
    // therefore be set before Execute, or bare names get an empty type.
    TableCreator = creator;
    Dialog->SetTableCreator(creator);
}

bool TCreateTableCommand::Execute()
{
    if (!Helper)
        throw std::runtime_error("No table proposal for the create-table dialog.");
    Dialog->SetDictionary(Dictionary);
    Dialog->SetTableName(Helper->TableName);
    // Typed columns win over bare names. When the helper has neither, FieldList keeps whatever it
    // held before.
    if (!Helper->FieldTypes.empty())
        FieldList = Helper->FieldTypes;
    else if (!Helper->FieldNames.empty())
        BuildFieldList();
    Dialog->SetSourceFields(&FieldList);
    Dialog->LoadSourceFields();
    return Dialog->RunModal();
}

std::string TCreateTableCommand::GetTableName() const
{
    return Dialog->GetTableName();
}

void TCreateTableCommand::BuildFieldList()
{
    FieldList.clear();
    if (!Helper)
        return;
    // Every generated column gets the same type, read once before the loop.
    const std::string type = TableCreator ? TableCreator->GetDefaultFieldType() : std::string();
    for (size_t i = 0; i < Helper->FieldNames.size(); ++i) {
        std::string name = Helper->FieldNames[i];
        // The position number counts all names, not only empty ones. An empty third name becomes
        // "Field_2".
        if (name.empty()) {
            name = "Field_";
            name += std::to_string(i);
        } else if (IndexOfName(FieldList, name) >= 0) {
            std::string candidate;
            // For names "a", "a", "a" the loop leaves the first as "a". It tries "a_2" for the
            // second, and "a_2" then "a_3" for the third.
            for (int n = 2;; ++n) {
                candidate = name;
                candidate += '_';
                candidate += std::to_string(n);
                if (IndexOfName(FieldList, candidate) < 0)
                    break;
            }
            name = candidate;
        }
        SetListValue(FieldList, name, type);
    }
}
