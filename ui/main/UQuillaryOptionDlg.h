#pragma once
// The options dialog: the export setting of "config.ini" section "Export".
// OK stores the check box and saves the file at once; Cancel changes nothing.
#include <QDialog>

class QCheckBox;
class QPushButton;

class TQuillaryOptionDlg : public QDialog {
    Q_OBJECT
public:
    explicit TQuillaryOptionDlg(QWidget* parent = nullptr);

private:
    void btnOKBtnClick();

    QCheckBox* chkUseLobValueAsName;
    QPushButton* btnOKBtn;
    QPushButton* btnCancelBtn;
};
