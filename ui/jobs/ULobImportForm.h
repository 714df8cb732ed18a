#pragma once
// The modal "Import Lob" dialog: sets up, runs, stops and saves an import
// job (the files of a folder into a large-object column, one row per file).
// It owns its import session, its on-screen outputer and its executor; the
// session mirrors the controls before a run, a save and the close question.
#include "ui/jobs/ULobJobForm.h"

#include <memory>

class QCheckBox;
class QLineEdit;
class TLobImportSession;
class TLobImportSessionExecutor;
class TPathEdit;
class TRadioGroup;

class TLobImportForm : public TLobTaskForm {
    Q_OBJECT
public:
    TLobImportForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects, TSessionManager* sessionManager,
                   QWidget* parent = nullptr);
    ~TLobImportForm() override;

    void FormToSession() override;
    void SessionToForm() override;
    bool Validate() override;

    TLobImportSession& GetSession() const { return *Session; }
    TLobImportSessionExecutor& GetExecutor() const { return *Executor; }

protected:
    void TableChanged() override;

private:
    void BuildControls();

    std::unique_ptr<TLobImportSession> Session;
    std::unique_ptr<TLobImportSessionExecutor> Executor;

    TPathEdit* edtLoadFolder;
    QCheckBox* chkIncludeSubFolder;
    QComboBox* cbNameField;
    QCheckBox* chkIncludeNameExt;
    TRadioGroup* rgExt;
    QLineEdit* edtExt;
    TRadioGroup* rgImportType;
    QCheckBox* chkMoreOptions;
    QWidget* pnlMoreOptions;
    QComboBox* cbbFileExtensionField;
    QComboBox* cbbFolderField;
    QCheckBox* chkAfterLoadFrom;
};

// Opens the import dialog modally for the table (the first table of the
// default schema when none is given) and frees it when it closes.
void ShowLobImportForm(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                       TSessionManager* sessionManager, const std::string& schema, const std::string& table);
// Opens the import dialog modally with the task file loaded.
void ShowLobImportTask(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                       TSessionManager* sessionManager, const std::string& taskFileName);
