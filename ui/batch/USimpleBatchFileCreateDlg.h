#pragma once
// The "Create Batch File" dialog: task file, log file and batch file, each
// chosen with its browse button (the edits take no typing), and the buttons
// OK, "Create && Schedule Task" and Cancel.
//
// OK writes the logon into the task file and the batch file, says so, shows
// the batch file and closes. "Create && Schedule Task" writes the same files
// and starts the scheduler program (conf.ini [App] "SchedulerProgram") with
// the one argument "application=" + the batch file, waits for it and counts
// the batch file as made when it ends with exit code 0. A refused check
// keeps the dialog open.
#include "ui/batch/UBatchFileCreateDlg.h"

class QFrame;
class QPushButton;

class TSimpleBatchFileCreateDlg : public TBatchFileCreateDlg {
    Q_OBJECT
public:
    explicit TSimpleBatchFileCreateDlg(QWidget* parent = nullptr);

    void UpdateFileDialogs() override;
    bool Run() override;

private:
    void BtnOKClick();
    void BtnScheduleTaskClick();
    void BtnCancelClick();

    QFrame* Bevel1;
    QLabel* lblSessionFile;
    TPathEdit* edtSessionFile;
    QLabel* lblLogFile;
    TPathEdit* edtLogFile;
    QLabel* LblBatchFile;
    TPathEdit* edtBatchFile;
    QPushButton* BtnOK;
    QPushButton* BtnScheduleTask;
    QPushButton* BtnCancel;
};
