#pragma once
// The modal "Export Lob" dialog: sets up, runs, stops and saves an export
// job (the large objects of a table or of a free query into files of a
// folder). It owns its export session, its on-screen outputer and its
// executor; the session mirrors the controls before a run, a save and the
// close question. With "Table" chosen the saved "Query" is empty, so text
// left in the hidden query editor never replaces the table.
#include "ui/jobs/ULobJobForm.h"

#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TFieldTypesInfo;
class TLobExportSession;
class TLobExportSessionExecutor;
class TPathEdit;
class TRadioGroup;

class TLobExportForm : public TLobTaskForm {
    Q_OBJECT
public:
    TLobExportForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects, TSessionManager* sessionManager,
                   QWidget* parent = nullptr);
    ~TLobExportForm() override;

    // Name, extension and sub-folder fields from every column (large
    // objects included) instead of the columns usable as names.
    void SetUseLobValueAsName(bool value) { UseLobValueAsName = value; }

    void FormToSession() override;
    void SessionToForm() override;
    bool Validate() override;
    // The editor's text trimmed of blanks and line ends, less one final ";".
    std::string GetQueryText() const;

    TLobExportSession& GetSession() const { return *Session; }

protected:
    void TableChanged() override;

private:
    void BuildControls();
    void FromTypeClicked();
    void ShowLobClicked();
    void LoadQueryFields();
    void LoadFieldsFromQuery(const std::string& sql);
    void FillFieldLists(const TFieldTypesInfo& fields);

    std::unique_ptr<TLobExportSession> Session;
    std::unique_ptr<TLobExportSessionExecutor> Executor;
    bool UseLobValueAsName = false;

    TRadioGroup* rgFromType;
    QLabel* lblQuery;
    QPlainTextEdit* edtQuery;
    QLabel* lblWhere;
    QPlainTextEdit* memWhere;
    QPushButton* btnShowLob;
    TRadioGroup* rgName;
    QComboBox* cbNameField;
    TRadioGroup* rgExt;
    QComboBox* cbExtField;
    QLineEdit* edtExt;
    TPathEdit* deSaveTo;
    TRadioGroup* rgSubFolders;
    QSpinBox* seSubCount;
    QComboBox* cbSubFolderField;
};

// The "UseLobValueAsName" setting of section "Export" of "config.ini"
// (false when the file or the key is missing).
bool ReadUseLobValueAsName();

// Opens the export dialog modally for the table (the first table of the
// default schema when none is given) and frees it when it closes.
void ShowLobExportForm(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                       TSessionManager* sessionManager, const std::string& schema, const std::string& table);
// Opens the export dialog modally with the task file loaded.
void ShowLobExportTask(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                       TSessionManager* sessionManager, const std::string& taskFileName);
