#pragma once
// The window that shows the script of a new table, lets the user edit it
// and runs it through the table creator. Its result text tells the caller
// how the run ended: "created" (the script ran), "canceled" (Cancel), or
// empty (closed otherwise, or the script failed and the window was closed).
#include <QDialog>

#include <string>

class QPushButton;
class QsciScintilla;
class TTableCreator;

class TTableCreateExecuteForm : public QDialog {
    Q_OBJECT
public:
    explicit TTableCreateExecuteForm(QWidget* parent = nullptr);

    // The creator (not owned) whose definition is built and run.
    void SetTableCreator(TTableCreator* creator) { TableCreator = creator; }
    // Builds the script from the creator's definition, shows it and waits
    // until the window closes. The result text starts empty at every run.
    void Run();
    const std::string& GetResultText() const { return ResultText; }

private Q_SLOTS:
    // Runs the text as it stands. A database error is logged and shown, and
    // the window stays open.
    void BitBtn1Click();
    void BitBtn2Click();

private:
    QsciScintilla* edtSql;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    TTableCreator* TableCreator = nullptr;
    std::string ResultText;
};
