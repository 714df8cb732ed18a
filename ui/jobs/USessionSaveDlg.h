#pragma once
// The modal "Save Session" dialog: a task file name with a browse button and
// the buttons OK, "Save && Make Batch File" and Cancel. Both accepting
// buttons complete and check the name first (ValidateSessionFileName); a
// refused name is reported and the dialog stays open.
#include "transfer/USessionSaver.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TPathEdit;

class TSessionSaveDlg : public QDialog {
    Q_OBJECT
public:
    explicit TSessionSaveDlg(QWidget* parent = nullptr);

    // Fills the dialog from the request (description, file name, filter).
    void SetRequest(const TSessionSaveRequest& request);
    std::string GetFileName() const;
    bool IsAccepted() const { return Accepted; }
    bool GetMakeBatch() const { return MakeBatch; }

private:
    void BtnSaveClick();
    void BtnBatchClick();
    bool ValidateFileName();

    QLabel* LblSessionDesc;
    QLabel* lblSessionFile;
    TPathEdit* edtSessionFile;
    QPushButton* BtnSave;
    QPushButton* BtnBatch;
    QPushButton* BtnCancel;
    std::string DefaultExt;
    bool Accepted = false;
    bool MakeBatch = false;
};

// The save dialog as the session manager uses it: one TSessionSaveDlg per
// call, shown modally over the active window.
class TSessionSaveDlgRunner : public TSessionSaveDialog {
public:
    bool Execute(TSessionSaveRequest& request) override;
    // The one instance the program hands to its session manager.
    static TSessionSaveDlgRunner& Instance();
};
