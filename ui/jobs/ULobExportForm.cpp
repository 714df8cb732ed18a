/*
 * Builds and runs the dialog that exports large-object values to files. Its controls map to a
 * TLobExportSession, which an executor built on the large-object exporter carries out. The source
 * is either a table, with schema and where clause, or a free query. Either source loads its field
 * types and fills the LOB, name, extension and sub-folder field combos. FormToSession and
 * SessionToForm copy between the controls and the session, and Validate checks the form before a
 * run. The two Show functions open the dialog modally: one preset with a table, the other loaded
 * from a task file.
 */
#include "ui/jobs/ULobExportForm.h"

#include "core/UTextConv.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectProvider.h"
#include "db/UQueryFieldTypesInfo.h"
#include "db/UTableFieldTypesInfo.h"
#include "transfer/ULobExportSession.h"
#include "transfer/UTaskKeys.h"
#include "transfer/ULobExportSessionExecutor.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobObjectProvider.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/jobs/UJobFormUtils.h"
#include "ui/main/UQuillarySettings.h"
#include "ui/common/UControlUtils.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <stdexcept>

namespace {
// The memo's line ends (LF, or CR LF from a task) each as one blank.
std::string OneLine(const QString& text)
{
    // CR LF is replaced first; replacing LF alone first would leave a CR before each blank, e.g.
    // "where a=1\r\nand b=2" becomes "where a=1 and b=2".
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return FromQ(line);
}

QLabel* NewLabel(const QString& caption, QWidget* buddy, QWidget* parent, const QString& name = QString())
{
    auto* label = NewPlainLabel(caption, parent);
    label->setObjectName(name);
    SetLabelBuddy(label, buddy);
    return label;
}
}

TLobExportForm::TLobExportForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                               TSessionManager* sessionManager, QWidget* parent)
    : TLobTaskForm(dbObjects, lobObjects, sessionManager, parent)
{
    // The check comes first because the executor below needs lobObjects for its exporter. The
    // exception leaves the constructor, and ExecJobForm reports it and opens nothing.
    if (!lobObjects)
        throw std::invalid_argument("The export dialog needs the program's large-object engines.");
    setObjectName(QStringLiteral("LobExportForm"));
    setWindowTitle(QStringLiteral("Export Lob"));
    // SetTask receives plain pointers to the session and the executor, so both must exist before
    // it and stay owned by this form.
    Session = std::make_unique<TLobExportSession>();
    BuildFrame(QStringLiteral("Log"), 107);
    BuildControls();
    Executor = std::make_unique<TLobExportSessionExecutor>(lobObjects->CreateExporter());
    SetTask(Session.get(), Executor.get());
    resize(474, 592);
}

TLobExportForm::~TLobExportForm() = default;

void TLobExportForm::BuildControls()
{
    QWidget* p = pnlControls;
    rgFromType = new TRadioGroup(QStringLiteral("rgFromType"), QStringLiteral("From"),
                                 {QStringLiteral("Table"), QStringLiteral("Query")}, 2, p);
    // SetItemIndex emits nothing, so FromTypeClicked does not run here; the table controls simply
    // start visible.
    rgFromType->SetItemIndex(0);
    CreateTableCombos(QStringLiteral("&Table: "), false);
    edtQuery = new QPlainTextEdit(p);
    edtQuery->setObjectName(QStringLiteral("edtQuery"));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Courier New is preferred; the system's fixed font remains as the fallback family.
    fixed.setFamilies({QStringLiteral("Courier New"), fixed.family()});
    edtQuery->setFont(fixed);
    lblQuery = NewLabel(QStringLiteral("&Query"), edtQuery, p, QStringLiteral("lblQuery"));
    // The query controls start hidden to match the Table choice made above.
    edtQuery->setVisible(false);
    lblQuery->setVisible(false);
    memWhere = new QPlainTextEdit(p);
    memWhere->setObjectName(QStringLiteral("memWhere"));
    memWhere->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memWhere->setToolTip(QStringLiteral("For example: where rowid<=100, \nor: where filetype='pdf'"));
    memWhere->setTabChangesFocus(true);
    memWhere->setMaximumHeight(60);
    lblWhere = NewLabel(QStringLiteral("&Where clause:"), memWhere, p, QStringLiteral("lblWhere"));
    cbLobField = new QComboBox(p);
    cbLobField->setObjectName(QStringLiteral("cbLobField"));
    auto* lblLobField = NewLabel(QStringLiteral("&LOB Field: "), cbLobField, p);
    btnShowLob = new QPushButton(QStringLiteral("Show Lob Field"), p);
    btnShowLob->setObjectName(QStringLiteral("btnShowLob"));

    rgName = new TRadioGroup(QStringLiteral("rgName"), QStringLiteral("File Name:"),
                             {QStringLiteral("By Field"), QStringLiteral("By Serial")}, 1, p);
    // By Serial (index 1) is the default name mode, just as Custom with extension "dat" is the
    // default extension mode below.
    rgName->SetItemIndex(1);
    cbNameField = new QComboBox(p);
    cbNameField->setObjectName(QStringLiteral("cbNameField"));
    cbNameField->setAccessibleName(QStringLiteral("File name field"));
    auto* lblSerial = NewPlainLabel(QStringLiteral("1, 2, 3 ..."), p);
    rgExt = new TRadioGroup(QStringLiteral("rgExt"), QStringLiteral("File Extension:"),
                            {QStringLiteral("By Field"), QStringLiteral("Custom")}, 1, p);
    rgExt->SetItemIndex(1);
    cbExtField = new QComboBox(p);
    cbExtField->setObjectName(QStringLiteral("cbExtField"));
    cbExtField->setAccessibleName(QStringLiteral("File extension field"));
    edtExt = new QLineEdit(QStringLiteral("dat"), p);
    edtExt->setObjectName(QStringLiteral("edtExt"));
    edtExt->setAccessibleName(QStringLiteral("Custom file extension"));
    deSaveTo = new TPathEdit(QStringLiteral("deSaveTo"), TPathEdit::TKind::Folder, p);
    auto* lblSaveTo = NewLabel(QStringLiteral("Save T&o: "), deSaveTo->Edit(), p);
    rgSubFolders = new TRadioGroup(QStringLiteral("rgSubFolders"), QStringLiteral("Sub Folders:"),
                                   {QStringLiteral("Do Not Create"), QStringLiteral("Create Per"),
                                    QStringLiteral("Create By Field")},
                                   1, p);
    rgSubFolders->SetItemIndex(0);
    seSubCount = new QSpinBox(p);
    seSubCount->setObjectName(QStringLiteral("seSubCount"));
    // The spin box allows 1 to 10000 files per sub folder, 100 by default.
    seSubCount->setRange(1, 10000);
    seSubCount->setValue(100);
    seSubCount->setAccessibleName(QStringLiteral("Files per sub folder"));
    auto* lblFiles = NewPlainLabel(QStringLiteral("Files"), p);
    cbSubFolderField = new QComboBox(p);
    cbSubFolderField->setObjectName(QStringLiteral("cbSubFolderField"));
    cbSubFolderField->setAccessibleName(QStringLiteral("Sub folder field"));
    // Each field sits beside the caption of its choice.
    SetAccessibleCaption(cbNameField, rgName->CaptionBox());
    SetAccessibleCaption(cbExtField, rgExt->CaptionBox());
    // The sub-folder field belongs to the third choice, Create By Field, so that button, not the
    // group box, serves as its caption.
    SetAccessibleCaption(cbSubFolderField, rgSubFolders->ItemButton(2));

    QHBoxLayout* buttons = CreateTaskButtons(QStringLiteral("&Export"), QStringLiteral("btnExport"),
                                             "/help/export_lob.html");

    auto* grid = new QGridLayout(p);
    int row = 0;
    grid->addWidget(rgFromType, row++, 0, 1, 3);
    grid->addWidget(lblSchema, row, 0);
    grid->addWidget(cbbSchema, row++, 1, 1, 2);
    grid->addWidget(lblQuery, row, 0, Qt::AlignTop);
    // The query editor spans three rows over the same cells as the table combo and the where memo;
    // FromTypeClicked shows only one of the two sets at a time.
    grid->addWidget(edtQuery, row, 1, 3, 2);
    grid->addWidget(lblTable, row, 0);
    grid->addWidget(cbTable, row++, 1, 1, 2);
    grid->addWidget(lblWhere, row, 0, Qt::AlignTop);
    grid->addWidget(memWhere, row++, 1, 1, 2);
    // This empty row gives room to the query editor's third row.
    row++;
    grid->addWidget(lblLobField, row, 0);
    grid->addWidget(cbLobField, row, 1);
    grid->addWidget(btnShowLob, row++, 2);
    // Spanning two rows puts By Field next to the name field combo and By Serial next to the "1,
    // 2, 3" caption.
    grid->addWidget(rgName, row, 0, 2, 1);
    grid->addWidget(cbNameField, row++, 1, 1, 2);
    grid->addWidget(lblSerial, row++, 1);
    grid->addWidget(rgExt, row, 0, 2, 1);
    grid->addWidget(cbExtField, row++, 1, 1, 2);
    grid->addWidget(edtExt, row++, 1);
    grid->addWidget(lblSaveTo, row, 0);
    grid->addWidget(deSaveTo, row++, 1, 1, 2);
    // Three rows: Do Not Create faces an empty row, Create Per faces the count, Create By Field
    // faces the field combo.
    grid->addWidget(rgSubFolders, row, 0, 3, 1);
    row++;
    grid->addWidget(seSubCount, row, 1);
    grid->addWidget(lblFiles, row++, 2);
    grid->addWidget(cbSubFolderField, row++, 1, 1, 2);
    grid->addLayout(buttons, row++, 0, 1, 3);
    // The stretch row below the buttons takes spare height, so the controls stay together at the
    // top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    connect(rgFromType, &TRadioGroup::ItemChecked, this, [this] { RunGuarded([this] { FromTypeClicked(); }); });
    // Only Custom, index 1, enables the extension edit.
    connect(rgExt, &TRadioGroup::ItemChecked, this, [this] { edtExt->setEnabled(rgExt->ItemIndex() == 1); });
    connect(btnShowLob, &QPushButton::clicked, this, [this] { RunGuarded([this] { ShowLobClicked(); }); });
}

void TLobExportForm::FromTypeClicked()
{
    const bool table = rgFromType->ItemIndex() == 0;
    for (QWidget* control : {static_cast<QWidget*>(lblSchema), static_cast<QWidget*>(lblTable),
                             static_cast<QWidget*>(lblWhere), static_cast<QWidget*>(cbbSchema),
                             static_cast<QWidget*>(cbTable), static_cast<QWidget*>(memWhere)})
        control->setVisible(table);
    lblQuery->setVisible(!table);
    edtQuery->setVisible(!table);
    if (table) {
        // Back in table mode, the field lists are reloaded from the selected table.
        TableChanged();
        return;
    }
    // Leaving table mode empties all four field combos because they came from the table; query
    // fields load only on Show Lob Field.
    for (QComboBox* combo : {cbLobField, cbNameField, cbExtField, cbSubFolderField})
        FillCombo(combo, {}, false);
}

void TLobExportForm::ShowLobClicked()
{
    // In query mode a blank query is ignored rather than run.
    if (rgFromType->ItemIndex() == 0)
        TableChanged();
    else if (!TrimText(FromQ(edtQuery->toPlainText())).empty())
        LoadQueryFields();
}

std::string TLobExportForm::GetQueryText() const
{
    std::string text = TrimText(FromQ(edtQuery->toPlainText()));
    // Only one trailing semicolon is dropped: "select * from t;" becomes "select * from t".
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    return text;
}

void TLobExportForm::TableChanged()
{
    const std::string table = ComboText(cbTable);
    // A blank table name loads nothing and leaves the combos as they were.
    if (TrimText(table).empty())
        return;
    TTableFieldTypesInfo fields;
    fields.SetConnection(DBObjects->GetConnection());
    fields.SetDictionary(&Dictionary());
    fields.LoadTable(ComboText(cbbSchema), table);
    FillFieldLists(fields);
    // If the table's field info gives no name fields, the fields are read again from a select-all
    // query on the same table.
    if (cbNameField->count() == 0)
        LoadFieldsFromQuery(Dictionary().GetSelectAllSql(ComboText(cbbSchema), table));
}

void TLobExportForm::LoadQueryFields()
{
    LoadFieldsFromQuery(GetQueryText());
}

void TLobExportForm::LoadFieldsFromQuery(const std::string& sql)
{
    // The sub-folder combo is not emptied here; it is refilled only when FillFieldLists is
    // reached. A failing query leaves the three other combos empty.
    for (QComboBox* combo : {cbLobField, cbNameField, cbExtField})
        FillCombo(combo, {}, false);
    TQueryFieldTypesInfo fields;
    fields.SetConnection(DBObjects->GetConnection());
    fields.LoadFromSql(sql);
    FillFieldLists(fields);
}

void TLobExportForm::FillFieldLists(const TFieldTypesInfo& fields)
{
    // The first LOB field is preselected, and the first entry of each name list below is
    // preselected too.
    FillCombo(cbLobField, fields.LobFields, true);
    // With UseLobValueAsName, every field is offered for names, extensions and sub folders;
    // otherwise only NameFields.
    const TStringList& names = UseLobValueAsName ? fields.AllFields : fields.NameFields;
    for (QComboBox* combo : {cbExtField, cbNameField, cbSubFolderField})
        FillCombo(combo, names, true);
}

void TLobExportForm::FormToSession()
{
    TLobExportSession& s = *Session;
    // Radio indexes become session modes through ModeFromValue; SessionToForm maps them back with
    // ModeValue.
    s.FromType = ModeFromValue<TExportFromType>(rgFromType->ItemIndex());
    s.Schema = ComboText(cbbSchema);
    s.Table = ComboText(cbTable);
    s.Where = OneLine(memWhere->toPlainText());
    // The job prefers a non-empty query to the table: in table mode it stays
    // empty whatever the hidden editor holds.
    s.Query = s.FromType == TExportFromType::Table ? std::string() : OneLine(ToQ(GetQueryText()));
    s.LobField = ComboText(cbLobField);
    s.NameType = ModeFromValue<TExportNameType>(rgName->ItemIndex());
    s.NameField = ComboText(cbNameField);
    s.ExtType = ModeFromValue<TExportExtType>(rgExt->ItemIndex());
    s.ExtField = ComboText(cbExtField);
    s.Ext = FromQ(edtExt->text());
    s.UnloadFolder = deSaveTo->Text();
    s.SetSubFolderCreateType(ModeFromValue<TSubFolderCreateType>(rgSubFolders->ItemIndex()));
    s.SubCount = seSubCount->value();
    s.SubField = ComboText(cbSubFolderField);
}

void TLobExportForm::SessionToForm()
{
    const TLobExportSession& s = *Session;
    rgFromType->SetItemIndex(ModeValue(s.FromType));
    // Called by hand because SetItemIndex emits no ItemChecked; it shows the controls of the mode
    // and, in table mode, reloads the fields.
    FromTypeClicked();
    if (s.FromType == TExportFromType::Table) {
        // Schema, then table, then TableChanged must come before the field combos below are
        // selected, because TableChanged is what fills those combos.
        SelectComboItem(cbbSchema, s.Schema);
        if (!cbbSchema->currentText().isEmpty())
            SchemaChanged();
        SelectComboItem(cbTable, s.Table);
        if (!cbTable->currentText().isEmpty())
            TableChanged();
        memWhere->setPlainText(ToQ(s.Where));
    } else {
        edtQuery->setPlainText(ToQ(s.Query));
        if (!TrimText(s.Query).empty())
            LoadQueryFields();
    }
    SelectComboItem(cbLobField, s.LobField);
    rgName->SetItemIndex(ModeValue(s.NameType));
    SelectComboItem(cbNameField, s.NameField);
    rgExt->SetItemIndex(ModeValue(s.ExtType));
    SelectComboItem(cbExtField, s.ExtField);
    // Set directly, since SetItemIndex does not reach the ItemChecked handler that normally does
    // this.
    edtExt->setEnabled(rgExt->ItemIndex() == 1);
    edtExt->setText(ToQ(s.Ext));
    deSaveTo->SetText(s.UnloadFolder);
    rgSubFolders->SetItemIndex(ModeValue(s.GetSubFolderCreateType()));
    seSubCount->setValue(s.SubCount);
    SelectComboItem(cbSubFolderField, s.SubField);
}

bool TLobExportForm::Validate()
{
    const bool table = rgFromType->ItemIndex() == 0;
    const std::string saveTo = deSaveTo->Text();
    // Checked in this order, and only the first failure is shown and focused. A folder text equal
    // to the prompt "select a directory" counts as empty. The existence test uses the trimmed
    // text.
    return CheckFormRules({
        {table && ComboText(cbTable).empty(), "select a table", cbTable},
        {!table && TrimText(FromQ(edtQuery->toPlainText())).empty(), "input a query", edtQuery},
        {ComboText(cbLobField).empty(), "select a lob field", cbLobField},
        {rgName->ItemIndex() == 0 && ComboText(cbNameField).empty(), "select a field as name", cbNameField},
        {rgExt->ItemIndex() == 0 && ComboText(cbExtField).empty(), "select a field as file extension", cbExtField},
        {saveTo.empty() || saveTo == "select a directory", "select a directory", deSaveTo->Edit()},
        {!QFileInfo(ToQ(TrimText(saveTo))).isDir(), "The \"Save To\" folder is not exists.", deSaveTo->Edit()},
        {rgSubFolders->ItemIndex() == 2 && ComboText(cbSubFolderField).empty(), "select a field as sub folder",
         cbSubFolderField},
    });
}

namespace {
std::unique_ptr<TLobExportForm> CreateExportForm(QWidget* parent, TDBObjectProvider* dbObjects,
                                                 TLobObjectProvider* lobObjects, TSessionManager* sessionManager)
{
    auto form = std::make_unique<TLobExportForm>(dbObjects, lobObjects, sessionManager, parent);
    // The setting is read once when each dialog is made, so a change takes effect in the next
    // dialog opened.
    form->SetUseLobValueAsName(TQuillarySettings::UseLobValueAsName);
    return form;
}
}

void ShowLobExportForm(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                       TSessionManager* sessionManager, const std::string& schema, const std::string& table)
{
    // ExecJobForm creates the form, loads its table lists, then runs SetTable; a failure in
    // SetTable is reported and the dialog still opens.
    ExecJobForm([&] { return CreateExportForm(parent, dbObjects, lobObjects, sessionManager); },
                [&](TLobExportForm& form) { form.SetTable(schema, table); });
}

void ShowLobExportTask(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                       TSessionManager* sessionManager, const std::string& taskFileName)
{
    // The same sequence with LoadTask; a task file that fails to load is reported, and the dialog
    // opens with its defaults or whatever was set before the failure.
    ExecJobForm([&] { return CreateExportForm(parent, dbObjects, lobObjects, sessionManager); },
                [&](TLobExportForm& form) { form.LoadTask(taskFileName); });
}
