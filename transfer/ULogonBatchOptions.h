#pragma once
// Batch-file options that also write the database logon into the task file:
// the command line logs on from the task file's section "SourceDB" (and a
// job with a target from "TargetDB"), so no logon travels on the command
// line. The password goes into the task file (enciphered; the file then
// becomes readable by its owner only) only when the user chose to save it.
#include "transfer/UBatchOptions.h"

class TLogonOption;

class TLogonBatchOptions : public TBatchOptions {
public:
    // The logon options of the source and target databases (not owned;
    // none: no section).
    TLogonOption* SourceOption = nullptr;
    TLogonOption* TargetOption = nullptr;

    // The source option's own check, then the target's (their ErrorText on
    // failure), then the file-name rules: a missing logon is reported before
    // a missing file name.
    bool Validate() override;
    // Writes the sections "SourceDB" and "TargetDB" of the task file (its
    // job sections stay as they are), then the batch file.
    void WriteBatchFile() override;
    // When a logon option holds a password that is not saved (an encrypted
    // database): the batch file will fail to log on.
    std::string GetWarning() const override;
};
