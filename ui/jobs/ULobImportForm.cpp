/*
 * Builds the Import Lob dialog and moves its settings between the controls and the import session.
 * The constructor creates the session, has the base class build the output pane, lays out the
 * controls, then takes an importer from the large-object provider for the executor and hands
 * session and executor to the base class. Choosing a table loads its field lists into the LOB,
 * filename, extension and folder combos. FormToSession and SessionToForm copy every setting each
 * way, and Validate checks the choices before the base class runs the job.
 */
#include "ui/jobs/ULobImportForm.h"

#include "core/UTextConv.h"
#include "db/UDBObjectProvider.h"
#include "db/UTableFieldTypesInfo.h"
#include "transfer/ULobImportSession.h"
#include "transfer/UTaskKeys.h"
#include "transfer/ULobImportSessionExecutor.h"
#include "transfer/ULobImporter.h"
#include "transfer/ULobObjectProvider.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/jobs/UJobFormUtils.h"
#include "ui/common/UControlUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <stdexcept>

namespace {
// Puts a caption in column 0 and its control in column 1 of one grid row and makes the control the
// caption's mnemonic target. The label is returned so a caller can point the mnemonic at an inner
// widget instead, as the Load From row does.
QLabel* AddLabel(QGridLayout* grid, int row, const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = NewPlainLabel(caption, parent);
    SetLabelBuddy(label, buddy);
    grid->addWidget(label, row, 0);
    grid->addWidget(buddy, row, 1);
    return label;
}
}

TLobImportForm::TLobImportForm(TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                               TSessionManager* sessionManager, QWidget* parent)
    : TLobTaskForm(dbObjects, lobObjects, sessionManager, parent)
{
    // Checked before anything is built, because the executor below needs an importer from this
    // provider.
    if (!lobObjects)
        throw std::invalid_argument("The import dialog needs the program's large-object engines.");
    setObjectName(QStringLiteral("LobImportForm"));
    setWindowTitle(QStringLiteral("Import Lob"));
    // The session must exist before SetTask, which reads it, and the frame must exist before
    // BuildControls, which places everything on its controls panel and uses its Stop button.
    Session = std::make_unique<TLobImportSession>();
    BuildFrame(QStringLiteral("Log"), 129);
    BuildControls();
    // SetTask binds the executor to the session and to the dialog's outputer, so it comes after
    // both are made.
    Executor = std::make_unique<TLobImportSessionExecutor>(lobObjects->CreateImporter());
    SetTask(Session.get(), Executor.get());
    resize(464, 584);
}

TLobImportForm::~TLobImportForm() = default;

void TLobImportForm::BuildControls()
{
    // A non-editable table combo, so choosing a table from the list runs TableChanged.
    CreateTableCombos(QStringLiteral("&Table"), false);
    cbLobField = new QComboBox(pnlControls);
    cbLobField->setObjectName(QStringLiteral("cbLobField"));
    edtLoadFolder = new TPathEdit(QStringLiteral("edtLoadFolder"), TPathEdit::TKind::Folder, pnlControls);
    chkIncludeSubFolder = new QCheckBox(QStringLiteral("&Recursive Folders"), pnlControls);
    chkIncludeSubFolder->setObjectName(QStringLiteral("chkIncludeSubFolder"));
    cbNameField = new QComboBox(pnlControls);
    cbNameField->setObjectName(QStringLiteral("cbNameField"));
    chkIncludeNameExt = new QCheckBox(QStringLiteral("Include File E&xtension"), pnlControls);
    chkIncludeNameExt->setObjectName(QStringLiteral("chkIncludeNameExt"));
    rgExt = new TRadioGroup(QStringLiteral("rgExt"), QStringLiteral("File Extension"),
                            {QStringLiteral("All"), QStringLiteral("Custom")}, 1, pnlControls);
    // Starts on All, which is why the custom extension edit below starts disabled.
    rgExt->SetItemIndex(0);
    edtExt = new QLineEdit(QStringLiteral("dat"), pnlControls);
    edtExt->setObjectName(QStringLiteral("edtExt"));
    edtExt->setAccessibleName(QStringLiteral("Custom file extension"));
    edtExt->setEnabled(false);
    rgImportType = new TRadioGroup(QStringLiteral("rgImportType"), QStringLiteral("Import Type"),
                                   {QStringLiteral("Insert"), QStringLiteral("Update")}, 2, pnlControls);
    rgImportType->SetItemIndex(0);
    chkMoreOptions = new QCheckBox(QStringLiteral("&More Options"), pnlControls);
    chkMoreOptions->setObjectName(QStringLiteral("chkMoreOptions"));
    // These extra field choices stay hidden until More Options is ticked; their values are read
    // only while it is ticked.
    pnlMoreOptions = new QWidget(pnlControls);
    pnlMoreOptions->setObjectName(QStringLiteral("pnlMoreOptions"));
    cbbFileExtensionField = new QComboBox(pnlMoreOptions);
    cbbFileExtensionField->setObjectName(QStringLiteral("cbbFileExtensionField"));
    cbbFolderField = new QComboBox(pnlMoreOptions);
    cbbFolderField->setObjectName(QStringLiteral("cbbFolderField"));
    const QString fieldHint = QStringLiteral("Enable it will save the folder location to a field");
    cbbFileExtensionField->setToolTip(fieldHint);
    cbbFolderField->setToolTip(fieldHint);
    chkAfterLoadFrom = new QCheckBox(QStringLiteral("After \"Load From\""), pnlMoreOptions);
    chkAfterLoadFrom->setObjectName(QStringLiteral("chkAfterLoadFrom"));
    auto* moreGrid = new QGridLayout(pnlMoreOptions);
    moreGrid->setContentsMargins(0, 0, 0, 0);
    AddLabel(moreGrid, 0, QStringLiteral("File &Extentsion Field"), cbbFileExtensionField, pnlMoreOptions);
    AddLabel(moreGrid, 1, QStringLiteral("F&older Field"), cbbFolderField, pnlMoreOptions);
    moreGrid->addWidget(chkAfterLoadFrom, 2, 1);
    pnlMoreOptions->setVisible(false);

    QHBoxLayout* buttons = CreateTaskButtons(QStringLiteral("&Import"), QStringLiteral("btnImport"),
                                             "/help/import_lob.html");

    auto* grid = new QGridLayout(pnlControls);
    int row = 0;
    grid->addWidget(lblSchema, row, 0);
    grid->addWidget(cbbSchema, row++, 1);
    grid->addWidget(lblTable, row, 0);
    grid->addWidget(cbTable, row++, 1);
    AddLabel(grid, row++, QStringLiteral("&LOB Field "), cbLobField, pnlControls);
    // AddLabel makes the path control the buddy; the mnemonic is then moved to its inner text edit
    // so Alt+F lands in the field itself.
    SetLabelBuddy(AddLabel(grid, row++, QStringLiteral("Load &From"), edtLoadFolder, pnlControls), edtLoadFolder->Edit());
    grid->addWidget(chkIncludeSubFolder, row++, 1);
    AddLabel(grid, row++, QStringLiteral("File&name Field"), cbNameField, pnlControls);
    grid->addWidget(chkIncludeNameExt, row++, 1);
    auto* extRow = new QHBoxLayout;
    extRow->addWidget(rgExt);
    extRow->addWidget(edtExt, 0, Qt::AlignBottom);
    grid->addLayout(extRow, row++, 0, 1, 2);
    grid->addWidget(rgImportType, row++, 0, 1, 2);
    grid->addWidget(chkMoreOptions, row++, 0, 1, 2);
    grid->addWidget(pnlMoreOptions, row++, 0, 1, 2);
    grid->addLayout(buttons, row++, 0, 1, 2);
    // The empty last row takes the spare height, so the controls stay packed at the top of the
    // panel.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    // The extension edit is usable only with Custom (index 1) chosen.
    connect(rgExt, &TRadioGroup::ItemChecked, this, [this] { edtExt->setEnabled(rgExt->ItemIndex() == 1); });
    connect(chkMoreOptions, &QCheckBox::toggled, pnlMoreOptions, &QWidget::setVisible);
}

void TLobImportForm::TableChanged()
{
    // With no table there is nothing to load, so the field combos keep their current items.
    if (TrimText(ComboText(cbTable)).empty())
        return;
    TTableFieldTypesInfo fields;
    fields.SetConnection(DBObjects->GetConnection());
    fields.SetDictionary(&Dictionary());
    fields.LoadTable(ComboText(cbbSchema), ComboText(cbTable));
    // The extension and folder combos are filled from the same name-capable columns as the
    // filename combo.
    FillCombo(cbLobField, fields.LobFields, true);
    FillCombo(cbNameField, fields.NameFields, true);
    FillCombo(cbbFileExtensionField, fields.NameFields, false);
    FillCombo(cbbFolderField, fields.NameFields, false);
}

void TLobImportForm::FormToSession()
{
    TLobImportSession& s = *Session;
    s.Schema = ComboText(cbbSchema);
    s.Table = ComboText(cbTable);
    s.LobField = ComboText(cbLobField);
    s.NameField = ComboText(cbNameField);
    s.LoadFolder = edtLoadFolder->Text();
    s.ExtType = ModeFromValue<TImportExtType>(rgExt->ItemIndex());
    // The extension is chosen by the caption, not the index: with All the saved extension is
    // empty, so text left in the disabled edit is not stored.
    s.Ext = rgExt->ItemText(rgExt->ItemIndex()) == QStringLiteral("All") ? std::string() : FromQ(edtExt->text());
    s.ImportType = ModeFromValue<TImportType>(rgImportType->ItemIndex());
    s.IncludeSubFolder = chkIncludeSubFolder->isChecked();
    s.IncludeNameExt = chkIncludeNameExt->isChecked();
    s.UseMoreOptions = chkMoreOptions->isChecked();
    // Without More Options, both extra fields are saved empty.
    s.ExtensionField = s.UseMoreOptions ? ComboText(cbbFileExtensionField) : std::string();
    s.FolderField = s.UseMoreOptions ? ComboText(cbbFolderField) : std::string();
    // AfterLoadFolder is written only with More Options on; otherwise the session keeps its
    // earlier value, for example one read from a task file.
    if (s.UseMoreOptions)
        s.AfterLoadFolder = chkAfterLoadFrom->isChecked();
}

void TLobImportForm::SessionToForm()
{
    const TLobImportSession& s = *Session;
    // Order matters: SchemaChanged refills the table list before the table is chosen, and
    // TableChanged refills the field lists before the field names are selected in them.
    SelectComboItem(cbbSchema, s.Schema);
    if (!cbbSchema->currentText().isEmpty())
        SchemaChanged();
    SelectComboItem(cbTable, s.Table);
    if (!cbTable->currentText().isEmpty())
        TableChanged();
    SelectComboItem(cbLobField, s.LobField);
    SelectComboItem(cbNameField, s.NameField);
    edtLoadFolder->SetText(s.LoadFolder);
    rgExt->SetItemIndex(ModeValue(s.ExtType));
    // The edit's enabled state is set here to match the stored extension type.
    edtExt->setEnabled(s.ExtType == TImportExtType::Custom);
    edtExt->setText(ToQ(s.Ext));
    rgImportType->SetItemIndex(ModeValue(s.ImportType));
    chkIncludeSubFolder->setChecked(s.IncludeSubFolder);
    chkIncludeNameExt->setChecked(s.IncludeNameExt);
    chkMoreOptions->setChecked(s.UseMoreOptions);
    // Without More Options, the extension, folder and After Load From controls keep whatever state
    // they already had.
    if (s.UseMoreOptions) {
        SelectComboItem(cbbFileExtensionField, s.ExtensionField);
        SelectComboItem(cbbFolderField, s.FolderField);
        chkAfterLoadFrom->setChecked(s.AfterLoadFolder);
    }
}

bool TLobImportForm::Validate()
{
    const std::string table = ComboText(cbTable);
    const std::string lobField = ComboText(cbLobField);
    const std::string nameField = ComboText(cbNameField);
    const std::string extField = ComboText(cbbFileExtensionField);
    const std::string folderField = ComboText(cbbFolderField);
    const bool more = chkMoreOptions->isChecked();
    // Each entry pairs a failing condition with its message and the control it concerns. With More
    // Options on, an extension field and folder field both left empty compare equal, so the last
    // rule fails for them.
    return CheckFormRules({
        {table.empty(), "select a table", cbTable},
        {lobField.empty(), "Please select a LOB field", cbLobField},
        {nameField.empty(), "Please select a filename field", cbNameField},
        {nameField == lobField, "The filename field cannot be same to the lob field", cbNameField},
        {rgExt->ItemIndex() == 1 && edtExt->text().isEmpty(), "Please input file extension", edtExt},
        {edtLoadFolder->Text().empty(), "Please select a directory", edtLoadFolder->Edit()},
        {more && extField == lobField, "The file extension field cannot be same to the lob field",
         cbbFileExtensionField},
        {more && extField == nameField, "The file extension field cannot be same to the filename field",
         cbbFileExtensionField},
        {more && folderField == lobField, "The folder field cannot same to lob field", cbbFolderField},
        {more && folderField == nameField, "The folder field cannot same to filename field", cbbFolderField},
        {more && folderField == extField, "The folder field cannot same to file extension field", cbbFolderField},
    });
}

void ShowLobImportForm(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                       TSessionManager* sessionManager, const std::string& schema, const std::string& table)
{
    // The form is built inside ExecJobForm, then SetTable selects the given schema and table
    // before the dialog runs.
    ExecJobForm([&] { return std::make_unique<TLobImportForm>(dbObjects, lobObjects, sessionManager, parent); },
                [&](TLobImportForm& form) { form.SetTable(schema, table); });
}

void ShowLobImportTask(QWidget* parent, TDBObjectProvider* dbObjects, TLobObjectProvider* lobObjects,
                       TSessionManager* sessionManager, const std::string& taskFileName)
{
    // Same as above, except the task file fills the session and the controls through LoadTask.
    ExecJobForm([&] { return std::make_unique<TLobImportForm>(dbObjects, lobObjects, sessionManager, parent); },
                [&](TLobImportForm& form) { form.LoadTask(taskFileName); });
}
