/*
 * Makes a dialog through the subclass's CreateDialog, runs it modally and frees it when the method
 * returns.
 */
#include "ui/batch/UBatchFileCreator.h"

#include "ui/batch/UBatchFileCreateDlg.h"

void TBatchFileCreator::Execute()
{
    std::unique_ptr<TBatchFileCreateDlg> dialog = CreateDialog();
    dialog->Run();
}

void TBatchFileCreator::ExecuteForSession(const std::string& sessionFile)
{
    std::unique_ptr<TBatchFileCreateDlg> dialog = CreateDialog();
    dialog->SetSessionFile(sessionFile);
    dialog->Run();
}
