#pragma once
// Opens a batch-file dialog: the main window's "Create Batch File" and the
// job dialogs' "Save && Make Batch File" go through a creator, which decides
// what dialog and options they get.
#include <memory>
#include <string>

class TBatchFileCreateDlg;

class TBatchFileCreator {
public:
    virtual ~TBatchFileCreator() = default;

    // A fresh dialog, run modally and freed; its result is not used.
    void Execute();
    // As Execute, with the task file preset (and the log and batch files
    // suggested beside it).
    void ExecuteForSession(const std::string& sessionFile);

    // A new dialog with its options.
    virtual std::unique_ptr<TBatchFileCreateDlg> CreateDialog() = 0;
};
