#pragma once
// The find and replace box of the text views: a small window beside the
// editor (not modal) that asks its owner to find, replace or replace all.
// Searching runs downwards; replacing asks no question.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TSearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit TSearchDialog(QWidget* parent = nullptr);

    // Shows the box for finding only, or for replacing too.
    void Open(bool replace, const QString& findText);
    QString FindText() const;
    QString ReplaceText() const;
    bool MatchCase() const;

Q_SIGNALS:
    void FindNextRequested();
    void ReplaceRequested();
    void ReplaceAllRequested();

private:
    QLineEdit* edtFindText;
    QLineEdit* edtReplaceText;
    QLabel* lblReplaceText;
    QCheckBox* cbMatchCase;
    QPushButton* btnReplace;
    QPushButton* btnReplaceAll;
};
