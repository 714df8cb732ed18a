#pragma once
// The base of the batch-file dialogs: it holds the task-file label, the
// three file-name edits its subclass supplies, the options that check and
// write the files, and whether the batch file was made.
#include <QDialog>

#include <memory>
#include <string>

class QLabel;
class TBatchOptions;
class TPathEdit;

class TBatchFileCreateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TBatchFileCreateDlg(QWidget* parent = nullptr);
    ~TBatchFileCreateDlg() override;

    // Takes the options (owned from now on; plain TBatchOptions until then).
    void SetBatchOptions(std::unique_ptr<TBatchOptions> options);
    TBatchOptions* GetBatchOptions() const { return BatchOptions.get(); }
    // Kind "task" (any letter case): the task-file label reads "Task File"
    // and the batch file names the task file with "task="; any other kind
    // changes nothing.
    void SetKind(const std::string& kind);
    // Presets the task file, suggests the log file and the batch file beside
    // it (its extension replaced by ".log" and ".sh"), then
    // UpdateFileDialogs.
    void SetSessionFile(const std::string& fileName);
    // The batch file was written (OK), or written and scheduled.
    bool IsCreated() const { return Created; }

    // Filters and start folders of the browse dialogs after a preset.
    virtual void UpdateFileDialogs() = 0;
    // Shows the dialog modally; the result is IsCreated.
    virtual bool Run() = 0;

protected:
    // Copies the three file names into the options; when they pass the
    // check, writes the files and shows the options' warning, if any; else
    // shows the check's message. True when the files were written.
    bool ApplyOptions();

    QLabel* SessionFileLabel = nullptr;
    TPathEdit* SessionFileEdit = nullptr;
    TPathEdit* LogFileEdit = nullptr;
    TPathEdit* BatchFileEdit = nullptr;
    bool Created = false;

private:
    std::unique_ptr<TBatchOptions> BatchOptions;
};
