#pragma once
// The program's batch-file creator: a "Create Batch File" dialog whose
// options write the current database logon into the task file.
#include "ui/batch/UBatchFileCreator.h"

#include <functional>

class TLogonOption;

class TLogonBatchFileCreator : public TBatchFileCreator {
public:
    // Give the logon options of the source and target databases at the time
    // a dialog is made (none: that section is not written).
    using TLogonOptionGetter = std::function<TLogonOption*()>;
    TLogonBatchFileCreator(TLogonOptionGetter sourceOption, TLogonOptionGetter targetOption);

    // The dialog's kind ("task": task files, named by "task=").
    std::string Kind;

    // A TSimpleBatchFileCreateDlg over the active window with
    // TLogonBatchOptions, its kind set from Kind.
    std::unique_ptr<TBatchFileCreateDlg> CreateDialog() override;

private:
    TLogonOptionGetter SourceOption;
    TLogonOptionGetter TargetOption;
};
