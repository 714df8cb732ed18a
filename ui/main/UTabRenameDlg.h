#pragma once
// The small dialog that renames a page: shows the current name and takes a
// new one. Accepted tells whether OK closed it.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TTabRenameDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTabRenameDlg(QWidget* parent = nullptr);

    // Fills the current-name label and the edit with the name, clears
    // Accepted and shows the dialog modally.
    void Execute(const QString& currentName);
    bool Accepted() const { return FAccepted; }
    QString NewName() const;

private:
    QLabel* lblCurrentName;
    QLineEdit* edtNewName;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    bool FAccepted = false;
};
