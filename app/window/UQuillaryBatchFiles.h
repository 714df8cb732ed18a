#pragma once
// Batch files of kind "task" over the program's logon options, handed to the
// session manager (the job dialogs' "Save && Make Batch File") for as long
// as this object lives; the main window's "Create Batch File" opens Execute.
#include "ui/batch/ULogonBatchFileCreator.h"

class TQuillary;

class TQuillaryBatchFiles {
public:
    explicit TQuillaryBatchFiles(TQuillary& app);
    ~TQuillaryBatchFiles();
    TQuillaryBatchFiles(const TQuillaryBatchFiles&) = delete;
    TQuillaryBatchFiles& operator=(const TQuillaryBatchFiles&) = delete;

    void Execute() { Creator.Execute(); }

private:
    TQuillary& App;
    TLogonBatchFileCreator Creator;
};
