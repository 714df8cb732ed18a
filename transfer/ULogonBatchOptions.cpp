/*
 * Checks and writes the logon sections of a batch job's task file, and warns when a logon's
 * password would be missing from it.
 */
#include "transfer/ULogonBatchOptions.h"

#include "db/ULogonOption.h"

bool TLogonBatchOptions::Validate()
{
    // Null options are skipped; the first failing option's ErrorText is kept, and the base
    // file-name check is not reached.
    for (TLogonOption* option : {SourceOption, TargetOption})
        if (option && !option->Validate()) {
            ErrorText = option->ErrorText;
            return false;
        }
    return TBatchOptions::Validate();
}

void TLogonBatchOptions::WriteBatchFile()
{
    if (SourceOption)
        SourceOption->SaveToIni(SessionFile, "SourceDB");
    if (TargetOption)
        TargetOption->SaveToIni(SessionFile, "TargetDB");
    TBatchOptions::WriteBatchFile();
}

std::string TLogonBatchOptions::GetWarning() const
{
    // Either option alone triggers the warning; an empty result means no warning.
    for (const TLogonOption* option : {SourceOption, TargetOption})
        if (option && !option->Password.empty() && !option->SavePassword)
            return "The database is encrypted and its password is not saved in the task file, so the batch file "
                   "will fail to log on. Log on again with \"Save Password\" checked, then create the batch file "
                   "again.";
    return std::string();
}
