/*
 * Builds the merge dialog on the shared job frame and runs one merge per Save click. BuildControls
 * lays out the schema, table, lob-field, where and file controls and hands btnSave to
 * SetRunButton. Picking or confirming a table text goes through TableTextConfirmed, which skips a
 * text already loaded and otherwise lets TableChanged fill the lob-field combo from the table's
 * field types. ExecuteJob creates a merger from the large-object engines, feeds it the controls
 * and frees it when it returns or throws. StopJob asks that live merger to stop.
 */
#include "ui/jobs/ULobMergeForm.h"

#include "core/UTextConv.h"
#include "db/UDBObjectProvider.h"
#include "db/UTableFieldTypesInfo.h"
#include "transfer/ULobMerger.h"
#include "transfer/ULobObjectProvider.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/jobs/UJobFormUtils.h"
#include "ui/common/UControlUtils.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <stdexcept>

TLobMergeForm::TLobMergeForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects, QWidget* parent)
    : TLobJobForm(dbObjects, lobObjects, parent)
{
    // Checked before anything is built, since ExecuteJob calls LobObjects->CreateMerger without a
    // null test; a null provider makes the constructor throw std::invalid_argument.
    if (!lobObjects)
        throw std::invalid_argument("The merge dialog needs the program's large-object engines.");
    setObjectName(QStringLiteral("LobMergeForm"));
    setWindowTitle(QStringLiteral("Merge LOBs to a file"));
    setSizeGripEnabled(true);
    // BuildFrame must come before BuildControls, because it creates pnlControls, which
    // BuildControls fills.
    BuildFrame(QStringLiteral("Output"), 107);
    BuildControls();
    resize(464, 342);
}

TLobMergeForm::~TLobMergeForm() = default;

void TLobMergeForm::BuildControls()
{
    QWidget* p = pnlControls;
    // The schema and table combos placed in the grid below are created here; true lets the table
    // combo take typed text.
    CreateTableCombos(QStringLiteral("&Table: "), true);
    cbLobField = new QComboBox(p);
    cbLobField->setObjectName(QStringLiteral("cbLobField"));
    cbLobField->setEditable(true);
    // NoInsert keeps typed names out of the list, so the list holds only the fields that
    // TableChanged loaded.
    cbLobField->setInsertPolicy(QComboBox::NoInsert);
    auto* lblLobField = NewPlainLabel(QStringLiteral("&Lob Field: "), p);
    SetLabelBuddy(lblLobField, cbLobField);
    memWhere = new QPlainTextEdit(p);
    memWhere->setObjectName(QStringLiteral("memWhere"));
    memWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memWhere->setToolTip(QStringLiteral("For example: where rowid<=100, \nor: where filetype='pdf'"));
    // Tab moves the focus to the next control instead of typing a tab into the clause.
    memWhere->setTabChangesFocus(true);
    auto* lblWhere = NewPlainLabel(QStringLiteral("&Where clause:"), p);
    lblWhere->setBuddy(memWhere);
    edtSaveFile = new TPathEdit(QStringLiteral("edtSaveFile"), TPathEdit::TKind::SaveFile, p);
    edtSaveFile->SetFilter("All files (*)|*", std::string());
    auto* lblSaveFile = NewPlainLabel(QStringLiteral("Save t&o file: "), p);
    SetLabelBuddy(lblSaveFile, edtSaveFile->Edit());
    btnSave = new QPushButton(QStringLiteral("&Save"), p);
    btnSave->setObjectName(QStringLiteral("btnSave"));

    auto* grid = new QGridLayout(p);
    int row = 0;
    grid->addWidget(lblSchema, row, 0);
    grid->addWidget(cbbSchema, row++, 1);
    grid->addWidget(lblTable, row, 0);
    grid->addWidget(cbTable, row++, 1);
    grid->addWidget(lblLobField, row, 0);
    grid->addWidget(cbLobField, row++, 1);
    grid->addWidget(lblWhere, row, 0, Qt::AlignTop);
    grid->addWidget(memWhere, row++, 1);
    grid->addWidget(lblSaveFile, row, 0);
    grid->addWidget(edtSaveFile, row++, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnStop);
    grid->addLayout(buttons, row++, 0, 1, 2);
    // Row 3 is the where-clause row (schema, table and lob field take rows 0 to 2), so the memo
    // gets the extra height when the dialog grows.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);

    // Both a pick from the list and the end of editing reach TableTextConfirmed, so a pick that
    // also ends the editing loads the columns only once.
    connect(cbTable, &QComboBox::activated, this, [this] { RunGuarded([this] { TableTextConfirmed(); }); });
    connect(cbTable->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { RunGuarded([this] { TableTextConfirmed(); }); });
    // From here a click on Save runs Validate, then ExecuteJob under RunJob.
    SetRunButton(btnSave);
}

void TLobMergeForm::TableTextConfirmed()
{
    // Both names must match the last load, so a new schema with the same table text still reloads.
    if (cbTable->currentText() == LoadedTable && cbbSchema->currentText() == LoadedSchema)
        return;
    TableChanged();
}

void TLobMergeForm::TableChanged()
{
    const QString table = cbTable->currentText();
    // An empty table text leaves the lob-field combo and the remembered names as they are.
    if (table.isEmpty())
        return;
    // Remembered before the load, so a failing name is reported once.
    LoadedTable = table;
    LoadedSchema = cbbSchema->currentText();
    // A fresh field-type reader per load, bound to the dialog's connection and dictionary.
    TTableFieldTypesInfo fields;
    fields.SetConnection(DBObjects->GetConnection());
    fields.SetDictionary(&Dictionary());
    fields.LoadTable(FromQ(LoadedSchema), FromQ(table));
    // Only the large-object columns of the table go into cbLobField.
    FillCombo(cbLobField, fields.LobFields, true);
}

bool TLobMergeForm::Validate()
{
    // The rules are checked in this order, so with no table the table combo gets the focus before
    // the lob field or file are looked at.
    return CheckFormRules({
        {cbTable->currentText().isEmpty(), "select a table", cbTable},
        {cbLobField->currentText().isEmpty(), "select a lob field", cbLobField},
        {edtSaveFile->Text().empty(), "select a file", edtSaveFile->Edit()},
    });
}

void TLobMergeForm::ExecuteJob()
{
    // The guard's destructor runs whether ExecuteJob returns or rethrows: it clears the outputer's
    // status pointer before it frees the merger, and it leaves Merger null for StopJob.
    struct TFreeMerger {
        std::unique_ptr<TLobMerger>& Merger;
        TProgressConvertOutputer& Outputer;
        ~TFreeMerger()
        {
            Outputer.SetStatus(nullptr);
            Merger.reset();
        }
    } freeMerger{Merger, Outputer};
    // Merger is a member, not a local, so StopJob, called from Stop while the converter processes
    // events, can reach it.
    Merger = LobObjects->CreateMerger();
    Merger->SetSchema(ComboText(cbbSchema));
    Merger->SetTable(ComboText(cbTable));
    // The memo separates lines with \n; the clause gets \r\n line breaks before it reaches the
    // merger.
    QString where = memWhere->toPlainText();
    where.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    Merger->SetWhere(FromQ(where));
    Merger->SetLobField(ComboText(cbLobField));
    Merger->SetFileName(edtSaveFile->Text());
    // The outputer follows the merger's status from here until the guard clears it.
    Outputer.SetStatus(&Merger->GetStatus());
    Outputer.Prepare();
    try {
        Merger->Execute();
    } catch (const std::exception& e) {
        // Shown on the progress page too, then handled as every job error.
        Outputer.DoJobError(e.what());
        throw;
    }
}

void TLobMergeForm::StopJob()
{
    // Merger is null between runs, so Stop outside a run does nothing.
    if (Merger)
        Merger->Stop();
}

void ShowLobMergeForm(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                      const std::string& schema, const std::string& table)
{
    // ExecJobForm gets a factory for the dialog and a setup step that selects the given schema and
    // table through SetTable.
    ExecJobForm([&] { return std::make_unique<TLobMergeForm>(dbObjects, lobObjects, parent); },
                [&](TLobMergeForm& form) { form.SetTable(schema, table); });
}
