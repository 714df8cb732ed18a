#pragma once
// The modal "Merge LOBs to a file" dialog: appends the large objects of one
// column of a table (optionally filtered by a where clause) into one file.
// It has no task session: each run builds a fresh merger from the controls
// and frees it afterwards. The display is not cleared between runs, so the
// memo collects the summary of every run.
//
// The table combo takes typed text; its columns are loaded when a table is
// chosen from the list or the typed text is confirmed (Enter, leaving the
// field), once per text, so a name that fails is reported once.
#include "ui/jobs/ULobJobForm.h"

#include <memory>

class QPlainTextEdit;
class TLobMerger;
class TPathEdit;

class TLobMergeForm : public TLobJobForm {
    Q_OBJECT
public:
    TLobMergeForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects, QWidget* parent = nullptr);
    ~TLobMergeForm() override;

    bool Validate() override;

protected:
    void ExecuteJob() override;
    void StopJob() override;
    void TableChanged() override;

private:
    void BuildControls();
    void TableTextConfirmed();

    std::unique_ptr<TLobMerger> Merger;
    // The table text whose columns were loaded (or failed) last.
    QString LoadedTable;
    QString LoadedSchema;

    QPlainTextEdit* memWhere;
    TPathEdit* edtSaveFile;
    QPushButton* btnSave;
};

// Opens the merge dialog modally for the table (the first table of the
// default schema when none is given) and frees it when it closes.
void ShowLobMergeForm(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                      const std::string& schema, const std::string& table);
