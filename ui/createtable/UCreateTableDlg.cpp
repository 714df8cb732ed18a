/*
 * Builds a dialog for designing a table. It has a schema combo, a name field, a field-type mode
 * combo and two grids for columns and indexes, plus a read-only SQL panel the view combo swaps in.
 * TableCreator must be set before any load (LoadColumns throws without it). ViewOnly decides
 * whether loaded names are normalised and which cell flags new items get, so SetViewOnly comes
 * first, as ShowTableStruct does. Grid rows and columns are counted from 1 in Cell and SetCell,
 * and converted to Qt's 0-based indexes there. FillTableInfo turns the grids into a TTableInfo
 * that is lent to the creator only while it generates or runs, then taken back even on an
 * exception.
 */
#include "ui/createtable/UCreateTableDlg.h"

#include "core/UBoolText.h"
#include "core/UNameValueList.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectProvider.h"
#include "db/UNameSequence.h"
#include "db/UNewTableCreator.h"
#include "db/UTableCreator.h"
#include "db/UTableCreatorFactory.h"
#include "db/UTableInfo.h"
#include "ui/createtable/UTableCreateExecuteForm.h"
#include "ui/common/UControlUtils.h"
#include "ui/common/USqlEditor.h"

// QScintilla's headers use the Qt keywords that this build switches off.
#define slots Q_SLOTS
#define signals Q_SIGNALS
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {
// The first entry of the field-type mode combo. ApplyFieldTypeMode compares the current text with
// it to restore each row's detected type.
const char* const AutoDetect = "Auto Detect";

// Grid columns of the columns grid, counted from 1.
enum { colName = 1, colType, colDefault, colNotNull, colPrimaryKey, colAutoIncrement };
// Grid columns of the indexes grid.
enum { colIndexName = 1, colIndexColumns, colIndexType };

// A drop-down editor for a grid column; editable lets the user type a text
// that is not in the list.
class TPickListDelegate : public QStyledItemDelegate {
public:
    // Editors are built from Items at the moment an edit starts, so SetItems affects only the
    // edits that follow.
    TPickListDelegate(bool editable, QObject* parent) : QStyledItemDelegate(parent), Editable(editable) {}

    void SetItems(const QStringList& items) { Items = items; }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(Editable);
        combo->addItems(Items);
        return combo;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        const QString text = index.data(Qt::EditRole).toString();
        // An editable combo shows the cell text even when it is not in the list. A fixed one
        // selects the matching entry.
        if (Editable)
            combo->setEditText(text);
        else
            combo->setCurrentIndex(combo->findText(text));
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // Whatever the combo shows, picked or typed, is written back as the cell text.
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

private:
    bool Editable;
    QStringList Items;
};

QStringList ToQList(const TStringList& list)
{
    QStringList result;
    for (const std::string& text : list)
        result.append(ToQ(text));
    return result;
}

bool ContainsName(const TStringList& list, const std::string& name)
{
    // Matching uses SameText, the same comparison SameNameMessage uses to find names that differ
    // only in letter case.
    return std::any_of(list.begin(), list.end(), [&](const std::string& entry) { return SameText(entry, name); });
}

void ShowMessage(const std::string& text)
{
    TUserServices::Get().ShowMessage(text);
}

QTableWidget* NewGrid(QWidget* parent, const char* name, const QStringList& titles)
{
    // The grid starts with no rows and one column per title.
    auto* grid = new QTableWidget(0, static_cast<int>(titles.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(titles);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setShowGrid(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // With AnyKeyPressed, typing on a selected cell starts editing it directly.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    return grid;
}

QToolButton* NewRowButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

// A tab page: the grid with its two row buttons on the right.
QWidget* NewGridPage(QWidget* parent, const char* name, QTableWidget*& grid, const char* gridName,
                     const QStringList& titles, QToolButton*& insertButton, const char* insertName,
                     QToolButton*& deleteButton, const char* deleteName)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QLatin1String(name));
    grid = NewGrid(page, gridName, titles);
    insertButton = NewRowButton(page, insertName, QStringLiteral("+"), QStringLiteral("Insert Column"));
    deleteButton = NewRowButton(page, deleteName, QStringLiteral("-"), QStringLiteral("Delete Column"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(insertButton);
    buttons->addWidget(deleteButton);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(page);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    return page;
}

}

TCreateTableDlg::TCreateTableDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Create Table"));
    // The execute form is a child of the dialog and gets the creator from SetTableCreator.
    ExecuteForm = new TTableCreateExecuteForm(this);

    pnlDesign = new QWidget(this);
    pnlDesign->setObjectName(QStringLiteral("pnlDesign"));
    lblSchema = NewPlainLabel(QStringLiteral("&Schema"), pnlDesign);
    lblSchema->setObjectName(QStringLiteral("lblSchema"));
    cbbSchema = new QComboBox(pnlDesign);
    cbbSchema->setObjectName(QStringLiteral("cbbSchema"));
    lblSchema->setBuddy(cbbSchema);
    lblTableName = NewPlainLabel(QStringLiteral("&Table Name"), pnlDesign);
    lblTableName->setObjectName(QStringLiteral("lblTableName"));
    edtTableName = new QLineEdit(pnlDesign);
    edtTableName->setObjectName(QStringLiteral("edtTableName"));
    lblTableName->setBuddy(edtTableName);
    lblFieldTypeMode = NewPlainLabel(QStringLiteral("&Field Type "), pnlDesign);
    lblFieldTypeMode->setObjectName(QStringLiteral("lblFieldTypeMode"));
    cbbFieldTypeMode = new QComboBox(pnlDesign);
    cbbFieldTypeMode->setObjectName(QStringLiteral("cbbFieldTypeMode"));
    lblFieldTypeMode->setBuddy(cbbFieldTypeMode);
    // The schema controls stay hidden until SetDictionary finds a dictionary that supports
    // schemas.
    lblSchema->setVisible(false);
    cbbSchema->setVisible(false);

    pcTable = new QTabWidget(pnlDesign);
    pcTable->setObjectName(QStringLiteral("pcTable"));
    tsColumns = NewGridPage(pcTable, "tsColumns", grdColumns, "grdColumns",
                            {QStringLiteral("Field Name"), QStringLiteral("Data Type"), QStringLiteral("Default"),
                             QStringLiteral("Not Null"), QStringLiteral("Primary Key"),
                             QStringLiteral("Auto Increament")},
                            btnInsertColumn, "btnInsertColumn", btnDeleteColumn, "btnDeleteColumn");
    tsIndexes = NewGridPage(pcTable, "tsIndexes", grdIndexes, "grdIndexes",
                            {QStringLiteral("Index Name"), QStringLiteral("Columns"), QStringLiteral("Index Type")},
                            btnInsertIndex, "btnInsertIndex", btnDeleteIndex, "btnDeleteIndex");
    // The loop reads one width per grid column, so the array needs as many entries as there are
    // titles. Each column is widened to its header text when that needs more: a 120-pixel hint for
    // "Auto Increament" beats 105.
    const int columnWidths[] = {105, 115, 75, 65, 80, 105};
    for (int col = 0; col < grdColumns->columnCount(); ++col)
        grdColumns->setColumnWidth(
            col, std::max(columnWidths[col], grdColumns->horizontalHeader()->sectionSizeHint(col)));
    // colIndexColumns is counted from 1, so the 0-based index is one less.
    grdIndexes->setColumnWidth(colIndexColumns - 1, 220);
    // The column grid holds all of its columns without a sideways scroll.
    int gridWidth = grdColumns->verticalHeader()->sizeHint().width() + 2 * grdColumns->frameWidth() +
                    grdColumns->verticalScrollBar()->sizeHint().width();
    for (int col = 0; col < grdColumns->columnCount(); ++col)
        gridWidth += grdColumns->columnWidth(col);
    grdColumns->setMinimumWidth(gridWidth);
    grdColumns->setAccessibleName(QStringLiteral("Columns"));
    grdIndexes->setAccessibleName(QStringLiteral("Indexes"));
    pcTable->addTab(tsColumns, QStringLiteral("Columns"));
    pcTable->addTab(tsIndexes, QStringLiteral("Indexes"));
    // The type column accepts any typed type. Its list stays empty until SetTableCreator fills it.
    // The index type column allows only the two fixed values.
    grdColumns->setItemDelegateForColumn(colType - 1, new TPickListDelegate(true, grdColumns));
    auto* indexTypes = new TPickListDelegate(false, grdIndexes);
    indexTypes->SetItems({QStringLiteral("UNIQUE"), QStringLiteral("NON_UNIQUE")});
    grdIndexes->setItemDelegateForColumn(colIndexType - 1, indexTypes);

    auto* top = new QHBoxLayout;
    top->addWidget(lblSchema);
    top->addWidget(cbbSchema);
    top->addWidget(lblTableName);
    top->addWidget(edtTableName, 1);
    top->addWidget(lblFieldTypeMode);
    top->addWidget(cbbFieldTypeMode);
    auto* design = new QVBoxLayout(pnlDesign);
    design->setContentsMargins(0, 0, 0, 0);
    design->addLayout(top);
    design->addWidget(pcTable);

    pnlSql = new QWidget(this);
    pnlSql->setObjectName(QStringLiteral("pnlSql"));
    synSql = NewSqlEditor(pnlSql, "synSql");
    synSql->setReadOnly(true);
    auto* sql = new QVBoxLayout(pnlSql);
    sql->setContentsMargins(0, 0, 0, 0);
    sql->addWidget(synSql);
    // The dialog opens on the design panel. The view combo's first entry matches it.
    pnlSql->setVisible(false);

    cbbChangeView = new QComboBox(this);
    cbbChangeView->setObjectName(QStringLiteral("cbbChangeView"));
    cbbChangeView->setAccessibleName(QStringLiteral("View"));
    cbbChangeView->addItems({QStringLiteral("View Form"), QStringLiteral("View SQL")});
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cbbChangeView);
    bottom->addStretch();
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pnlDesign, 1);
    layout->addWidget(pnlSql, 1);
    layout->addLayout(bottom);
    // The dialog is at least 644 pixels wide, or wider if the layout needs the room for the
    // columns grid.
    resize(std::max(644, sizeHint().width()), 388);

    connect(OKBtn, &QPushButton::clicked, this, &TCreateTableDlg::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCreateTableDlg::CancelBtnClick);
    // activated fires only when the user picks an entry. The setCurrentIndex calls in ResetView,
    // SetTableCreator and LoadColumns therefore run no handler, which is why ResetView shows the
    // design panel itself.
    connect(cbbChangeView, &QComboBox::activated, this, &TCreateTableDlg::cbbChangeViewChange);
    connect(cbbFieldTypeMode, &QComboBox::activated, this, &TCreateTableDlg::cbbFieldTypeModeChange);
    connect(btnInsertColumn, &QToolButton::clicked, this, &TCreateTableDlg::btnInsertColumnClick);
    connect(btnDeleteColumn, &QToolButton::clicked, this, &TCreateTableDlg::btnDeleteColumnClick);
    connect(btnInsertIndex, &QToolButton::clicked, this, &TCreateTableDlg::btnInsertIndexClick);
    connect(btnDeleteIndex, &QToolButton::clicked, this, &TCreateTableDlg::btnDeleteIndexClick);
    pcTable->setCurrentIndex(0);
}

TCreateTableDlg::~TCreateTableDlg() = default;

void TCreateTableDlg::SetViewOnly()
{
    // ViewOnly is read later by SetCell, LoadColumns, LoadTableInfo and OKBtnClick.
    ViewOnly = true;
    cbbSchema->setEnabled(false);
    edtTableName->setEnabled(false);
    cbbFieldTypeMode->setEnabled(false);
    for (QToolButton* button : {btnDeleteIndex, btnInsertIndex, btnDeleteColumn, btnInsertColumn})
        button->setVisible(false);
    // Without Cancel, OK only closes a view-only dialog (see OKBtnClick).
    CancelBtn->setVisible(false);
    for (QTableWidget* grid : {grdColumns, grdIndexes}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Cells already present lose their edit and check flags here. Cells created afterwards get
        // the same restriction from SetCell.
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int col = 0; col < grid->columnCount(); ++col)
                if (QTableWidgetItem* item = grid->item(row, col))
                    item->setFlags(item->flags() & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    }
}

void TCreateTableDlg::SetTableCreator(TTableCreator* creator)
{
    // The creator is not owned here. A null creator is only stored, and the grids keep their
    // previous setup.
    TableCreator = creator;
    if (!creator)
        return;
    // The type column's delegate is the editable TPickListDelegate the constructor installed, so
    // the cast matches it.
    static_cast<TPickListDelegate*>(grdColumns->itemDelegateForColumn(colType - 1))
        ->SetItems(ToQList(creator->GetFieldTypes()));
    grdColumns->setColumnHidden(colAutoIncrement - 1, !creator->SupportsAutoIncrement());
    grdColumns->setColumnHidden(colDefault - 1, !creator->SupportsDefault());
    grdColumns->setColumnHidden(colNotNull - 1, !creator->SupportsNotNull());
    // Columns and the indexes tab the creator does not support are hidden, but their cells still
    // exist and are still read by FillTableInfo.
    pcTable->setTabVisible(pcTable->indexOf(tsIndexes), creator->SupportsIndexes());
    cbbFieldTypeMode->clear();
    // Auto Detect is index 0, the entry LoadColumns and this method select.
    cbbFieldTypeMode->addItem(QLatin1String(AutoDetect));
    cbbFieldTypeMode->addItems(ToQList(creator->GetFieldTypeModes()));
    cbbFieldTypeMode->setCurrentIndex(0);
    ExecuteForm->SetTableCreator(creator);
}

void TCreateTableDlg::SetDictionary(TDBDictionary* dictionary)
{
    Dictionary = dictionary;
    // With no dictionary, or one without schemas, the schema combo is hidden and empty, so
    // FillTableInfo reads an empty schema.
    const bool schemas = dictionary && dictionary->SupportsSchema();
    lblSchema->setVisible(schemas);
    cbbSchema->setVisible(schemas);
    cbbSchema->clear();
    if (!schemas)
        return;
    cbbSchema->addItems(ToQList(dictionary->GetSchemas()));
    // The dictionary's current schema wins. Its default is used only when the current one is
    // empty.
    SelectSchema(!dictionary->CurrentSchema.empty() ? dictionary->CurrentSchema : dictionary->GetDefaultSchema());
}

void TCreateTableDlg::SelectSchema(const std::string& name)
{
    // MatchFixedString matches regardless of case. A name not in the list gives -1, which leaves
    // no schema selected.
    cbbSchema->setCurrentIndex(cbbSchema->findText(ToQ(name), Qt::MatchFixedString));
}

void TCreateTableDlg::SetTableName(const std::string& name)
{
    // Without a creator, the name is shown exactly as given.
    edtTableName->setText(ToQ(TableCreator ? TableCreator->NormalizeTableName(name) : name));
}

std::string TCreateTableDlg::GetTableName() const
{
    return FromQ(edtTableName->text());
}

// Grid cells.

bool TCreateTableDlg::IsCheckColumn(const QTableWidget* grid, int col) const
{
    // Not Null, Primary Key and Auto Increment, the columns from colNotNull on, are check boxes,
    // but only on the columns grid.
    return grid == grdColumns && col >= colNotNull;
}

std::string TCreateTableDlg::Cell(const QTableWidget* grid, int col, int row) const
{
    const QTableWidgetItem* item = grid->item(row - 1, col - 1);
    if (IsCheckColumn(grid, col))
        return item && item->checkState() == Qt::Checked ? "1" : "0";
    return item ? FromQ(item->text()) : std::string();
}

void TCreateTableDlg::SetCell(QTableWidget* grid, int col, int row, const std::string& text)
{
    QTableWidgetItem* item = grid->item(row - 1, col - 1);
    if (!item) {
        item = new QTableWidgetItem;
        // Check items get no ItemIsEditable, so their only input is the check box, and in
        // view-only mode not even that.
        if (IsCheckColumn(grid, col))
            item->setFlags(ViewOnly ? Qt::ItemIsSelectable | Qt::ItemIsEnabled
                                    : Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        else if (ViewOnly)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        grid->setItem(row - 1, col - 1, item);
    }
    if (IsCheckColumn(grid, col))
        item->setCheckState(TextToBool(text, false) ? Qt::Checked : Qt::Unchecked);
    else
        item->setText(ToQ(text));
}

void TCreateTableDlg::ClearRows()
{
    grdColumns->setRowCount(0);
    grdIndexes->setRowCount(0);
}

void TCreateTableDlg::SelectCell(int page, QTableWidget* grid, int col, int row)
{
    // Page 0 is the columns tab and page 1 the indexes tab, the numbers Validate passes.
    pcTable->setCurrentIndex(page);
    grid->setCurrentCell(row - 1, col - 1);
    TrySetFocus(grid);
}

// Loading.

void TCreateTableDlg::LoadColumns(const TStringList& names, const TTableInfo* info, const TStringList* types)
{
    if (!TableCreator)
        throw std::runtime_error("No table creator for the create-table dialog.");
    const int maxLength = TableCreator->GetMaxFieldNameLength();
    TStringList used;
    grdColumns->setRowCount(static_cast<int>(names.size()));
    // Without info, types must point to a list, since type lookups go through *types.
    for (size_t i = 0; i < names.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const std::string& source = names[i];
        // An existing table is shown with its own names.
        std::string name = ViewOnly ? source : TableCreator->NormalizeFieldName(source);
        // Each name is compared with the names placed earlier. A clash replaces it with
        // NextSequenceName until none is left, so the grid never holds two names that ContainsName
        // would match.
        while (ContainsName(used, name))
            name = NextSequenceName(name, maxLength, 4);
        used.push_back(name);
        SetCell(grdColumns, colName, row, name);
        // Lookups use the source name, while DetectedTypes is keyed by the final, possibly renamed
        // name that the grid shows.
        std::string type = GetListValue(info ? info->FieldTypes : *types, source);
        if (type.empty())
            type = TableCreator->GetDefaultFieldType();
        // DetectedTypes is what Auto Detect restores later in ApplyFieldTypeMode.
        SetListValue(DetectedTypes, name, type);
        SetCell(grdColumns, colType, row, type);
        SetCell(grdColumns, colDefault, row, info ? GetListValue(info->Defaults, source) : std::string());
        // Source fields without table info start with every check box cleared.
        SetCell(grdColumns, colNotNull, row, info ? GetListValue(info->NotNulls, source) : "0");
        SetCell(grdColumns, colPrimaryKey, row, info ? GetListValue(info->PrimaryKeys, source) : "0");
        SetCell(grdColumns, colAutoIncrement, row, info ? GetListValue(info->AutoIncrements, source) : "0");
    }
    // Setting the mode back to Auto Detect only selects the entry. The freshly loaded types are
    // already the detected ones.
    cbbFieldTypeMode->setCurrentIndex(0);
}

void TCreateTableDlg::LoadSourceFields()
{
    ClearRows();
    // No source fields, or an empty list, leave both grids empty.
    if (!SourceFields || SourceFields->empty())
        return;
    TStringList names;
    for (const std::string& entry : *SourceFields)
        names.push_back(NameOfEntry(entry));
    // The entries serve both as the names and as the type list looked up by each name.
    LoadColumns(names, nullptr, SourceFields);
    pcTable->setCurrentIndex(0);
}

void TCreateTableDlg::LoadTableInfo(const TTableInfo& info)
{
    SelectSchema(info.Schema);
    // An existing table's name is shown as stored. A new one goes through the creator's
    // normalisation.
    if (ViewOnly)
        edtTableName->setText(ToQ(info.Table));
    else
        SetTableName(info.Table);
    ClearRows();
    if (info.FieldNames.empty())
        return;
    LoadColumns(info.FieldNames, &info, nullptr);
    grdIndexes->setRowCount(static_cast<int>(info.Indexes.size()));
    for (size_t i = 0; i < info.Indexes.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        const std::string name = NameOfEntry(info.Indexes[i]);
        SetCell(grdIndexes, colIndexName, row, name);
        // The index's column list is read from Indexes under the index name and passed through the
        // creator's AdjustName.
        SetCell(grdIndexes, colIndexColumns, row, TableCreator->AdjustName(GetListValue(info.Indexes, name)));
        SetCell(grdIndexes, colIndexType, row, GetListValue(info.IndexTypes, name));
    }
    pcTable->setCurrentIndex(0);
}

bool TCreateTableDlg::RunModal()
{
    exec();
    // Created is set only by OKBtnClick and CancelBtnClick, so closing the dialog any other way
    // returns the last value set.
    return Created;
}

// Views.

void TCreateTableDlg::cbbChangeViewChange(int index)
{
    // Index 0 is "View Form", anything else "View SQL".
    if (index == 0)
        ShowDesignPanel();
    else
        ShowSqlPanel();
}

void TCreateTableDlg::ShowDesignPanel()
{
    pnlDesign->setVisible(true);
    pnlSql->setVisible(false);
}

void TCreateTableDlg::ShowSqlPanel()
{
    pnlDesign->setVisible(false);
    pnlSql->setVisible(true);
    RefreshSqlView();
}

void TCreateTableDlg::RefreshSqlView()
{
    // Without a creator, the SQL panel keeps whatever text it had.
    if (!TableCreator)
        return;
    TTableInfo info;
    FillTableInfo(info);
    // info is local, so the creator holds the pointer only while Generate runs. It is cleared on
    // both the normal and the exception path, so the creator never keeps a pointer to a destroyed
    // object.
    TableCreator->SetTableInfo(&info);
    try {
        TableCreator->Generate();
    } catch (...) {
        TableCreator->SetTableInfo(nullptr);
        throw;
    }
    TableCreator->SetTableInfo(nullptr);
    QString text = ToQ(TableCreator->GetFullSql());
    // The creator's SQL ends lines with CR LF; the editor gets LF alone.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    synSql->setText(text);
}

void TCreateTableDlg::ResetView()
{
    // Only the combo's index changes here, since that fires no activated signal, so the panel is
    // switched directly.
    cbbChangeView->setCurrentIndex(0);
    ShowDesignPanel();
}

void TCreateTableDlg::cbbFieldTypeModeChange(int)
{
    ApplyFieldTypeMode();
}

void TCreateTableDlg::ApplyFieldTypeMode()
{
    const std::string mode = FromQ(cbbFieldTypeMode->currentText());
    // Worked example: mode "TEXT" writes TEXT into every row. Auto Detect looks up each row's
    // current name in DetectedTypes, so a row renamed or added since loading gets what
    // GetListValue finds for that name.
    for (int row = 1; row <= grdColumns->rowCount(); ++row)
        SetCell(grdColumns, colType, row,
                mode == AutoDetect ? GetListValue(DetectedTypes, Cell(grdColumns, colName, row)) : mode);
}

// Row buttons.

void TCreateTableDlg::InsertRow(QTableWidget* grid)
{
    // New rows go after the current row. Example: 3 rows with row index 1 current insert at index
    // 2. An empty grid inserts at 0, and no valid current row appends at the end.
    int at = 0;
    if (grid->rowCount() > 0) {
        int current = grid->currentRow();
        if (current < 0 || current >= grid->rowCount())
            current = grid->rowCount() - 1;
        at = current + 1;
    }
    grid->insertRow(at);
    // Every cell is created at once, so the check columns show unchecked boxes and no cell is
    // missing.
    for (int col = 1; col <= grid->columnCount(); ++col)
        SetCell(grid, col, at + 1, IsCheckColumn(grid, col) ? "0" : "");
    // The keys go on in the new row's first cell (F2 or typing fills it),
    // not on the button: the grid takes the focus, then the cell.
    grid->setFocus(Qt::OtherFocusReason);
    grid->setCurrentCell(at, 0);
}

void TCreateTableDlg::DeleteRow(QTableWidget* grid, const std::string& message)
{
    if (grid->rowCount() == 0)
        return;
    // A current row past the end moves to the last row. A negative one means nothing is selected,
    // so the user is told instead.
    int current = grid->currentRow();
    if (current >= grid->rowCount())
        current = grid->rowCount() - 1;
    if (current < 0) {
        ShowMessage(message);
        return;
    }
    grid->removeRow(current);
}

void TCreateTableDlg::btnInsertColumnClick()
{
    InsertRow(grdColumns);
}

void TCreateTableDlg::btnDeleteColumnClick()
{
    DeleteRow(grdColumns, "Please select the COLUMN you want to delete.");
}

void TCreateTableDlg::btnInsertIndexClick()
{
    InsertRow(grdIndexes);
}

void TCreateTableDlg::btnDeleteIndexClick()
{
    DeleteRow(grdIndexes, "Please select the INDEX you want to delete.");
}

// Creating.

void TCreateTableDlg::FillTableInfo(TTableInfo& info) const
{
    // A hidden schema combo is empty, giving an empty schema.
    info.Schema = FromQ(cbbSchema->currentText());
    info.Table = TrimText(FromQ(edtTableName->text()));
    // The name lists are keyed by field name through SetListValue, so two rows with one name would
    // share entries. Validate rejects such rows before CreateTable runs.
    for (int row = 1; row <= grdColumns->rowCount(); ++row) {
        const std::string name = TrimText(Cell(grdColumns, colName, row));
        info.FieldNames.push_back(name);
        SetListValue(info.FieldTypes, name, TrimText(Cell(grdColumns, colType, row)));
        SetListValue(info.NotNulls, name, Cell(grdColumns, colNotNull, row));
        SetListValue(info.PrimaryKeys, name, Cell(grdColumns, colPrimaryKey, row));
        SetListValue(info.AutoIncrements, name, Cell(grdColumns, colAutoIncrement, row));
        SetListValue(info.Defaults, name, TrimText(Cell(grdColumns, colDefault, row)));
    }
    for (int row = 1; row <= grdIndexes->rowCount(); ++row) {
        const std::string name = TrimText(Cell(grdIndexes, colIndexName, row));
        SetListValue(info.Indexes, name, TrimText(Cell(grdIndexes, colIndexColumns, row)));
        SetListValue(info.IndexTypes, name,
                     TrimText(Cell(grdIndexes, colIndexType, row)) == "UNIQUE" ? "UNIQUE" : "NON_UNIQUE");
    }
}

std::string TCreateTableDlg::SameNameMessage(const QTableWidget* grid, int col, int row, const std::string& what) const
{
    // SQLite tells names apart without regard to ASCII letter case, and so do
    // the creator's name lists: "id" and "ID" would become one entry there.
    const std::string name = TrimText(Cell(grid, col, row));
    // Only earlier rows are compared, so the message names the first earlier clash. Example: rows
    // "id", "Name", "ID" make row 3 report row 1 as differing only in letter case.
    for (int earlier = 1; earlier < row; ++earlier) {
        const std::string other = TrimText(Cell(grid, col, earlier));
        const std::string rows = " at row " + std::to_string(earlier) + " and row " + std::to_string(row);
        if (other == name)
            return "Duplicate " + what + " name \"" + name + "\"" + rows;
        if (SameText(other, name))
            return "The " + what + " names \"" + other + "\" and \"" + name + "\"" + rows +
                   " differ only in letter case; SQLite takes them for one name.";
    }
    return std::string();
}

bool TCreateTableDlg::Validate()
{
    // Checks run in a fixed order: table name, at least one column, each column row, then each
    // index row. The first failure focuses the offending field or cell, shows its message and
    // stops.
    const std::string tableName = TrimText(FromQ(edtTableName->text()));
    if (tableName.empty()) {
        TrySetFocus(edtTableName);
        ShowMessage("Please input Table Name");
        return false;
    }
    // The creator reports a bad name with a non-empty message. TableCreator is non-null here
    // because OKBtnClick checks it first.
    if (const std::string message = TableCreator->ValidateTableName(tableName); !message.empty()) {
        TrySetFocus(edtTableName);
        ShowMessage(message);
        return false;
    }
    if (grdColumns->rowCount() == 0) {
        pcTable->setCurrentIndex(0);
        TrySetFocus(grdColumns);
        ShowMessage("No Field, Please add");
        return false;
    }
    // fail always returns false, so each check can return its result directly.
    const auto fail = [this](int page, QTableWidget* grid, int col, int row, const std::string& message) {
        SelectCell(page, grid, col, row);
        ShowMessage(message);
        return false;
    };
    for (int row = 1; row <= grdColumns->rowCount(); ++row) {
        const std::string rowText = std::to_string(row);
        const std::string name = TrimText(Cell(grdColumns, colName, row));
        if (name.empty())
            return fail(0, grdColumns, colName, row, "Please input Field Name, Row: " + rowText);
        if (const std::string message = TableCreator->ValidateFieldName(name); !message.empty())
            return fail(0, grdColumns, colName, row, message + " Row: " + rowText);
        const std::string type = Cell(grdColumns, colType, row);
        // The type is trimmed only to test for emptiness. The untrimmed text is what the
        // large-object check compares.
        if (TrimText(type).empty())
            return fail(0, grdColumns, colType, row, "Please select Data Type, Row: " + rowText);
        // A column whose type is one of the creator's large-object types cannot be a primary key.
        if (ContainsName(TableCreator->GetLobFieldTypes(), type) && Cell(grdColumns, colPrimaryKey, row) == "1")
            return fail(0, grdColumns, colPrimaryKey, row, "can not set primary key to data type " + type);
        if (const std::string message = SameNameMessage(grdColumns, colName, row, "column"); !message.empty())
            return fail(0, grdColumns, colName, row, message);
    }
    for (int row = 1; row <= grdIndexes->rowCount(); ++row) {
        const std::string rowText = std::to_string(row);
        const std::string name = TrimText(Cell(grdIndexes, colIndexName, row));
        if (name.empty())
            return fail(1, grdIndexes, colIndexName, row, "Please input Index Name, Row: " + rowText);
        if (const std::string message = TableCreator->ValidateIndexName(name); !message.empty())
            return fail(1, grdIndexes, colIndexName, row, message + " Row: " + rowText);
        if (Cell(grdIndexes, colIndexColumns, row).empty())
            return fail(1, grdIndexes, colIndexColumns, row, "Please input Columns, Row: " + rowText);
        if (const std::string message = SameNameMessage(grdIndexes, colIndexName, row, "index"); !message.empty())
            return fail(1, grdIndexes, colIndexName, row, message);
    }
    return true;
}

std::string TCreateTableDlg::CreateTable()
{
    TTableInfo info;
    FillTableInfo(info);
    // Same lending as in RefreshSqlView. The execute form works through the creator given to it in
    // SetTableCreator, which now holds this info.
    TableCreator->SetTableInfo(&info);
    std::string result;
    try {
        ExecuteForm->Run();
        result = ExecuteForm->GetResultText();
    } catch (...) {
        TableCreator->SetTableInfo(nullptr);
        throw;
    }
    TableCreator->SetTableInfo(nullptr);
    const std::string tableName = TrimText(FromQ(edtTableName->text()));
    // Only "created" and "failed" produce a message. Any other result closes nothing and says
    // nothing.
    if (result == "created")
        ShowMessage("Table " + tableName + " created.");
    else if (result == "failed")
        ShowMessage("Table " + tableName + " create failed.");
    return result;
}

void TCreateTableDlg::OKBtnClick()
{
    // A view-only dialog has nothing to create, so OK just closes it.
    if (ViewOnly) {
        accept();
        return;
    }
    // Created is cleared first, so a failed or refused attempt leaves RunModal returning false.
    Created = false;
    if (!TableCreator || !Validate())
        return;
    // The dialog stays open after a failed creation, so the user can change the design and try
    // again.
    if (CreateTable() == "created") {
        Created = true;
        accept();
    }
}

void TCreateTableDlg::CancelBtnClick()
{
    Created = false;
    reject();
}

// Entries for the object tree.

bool ExecuteCreateTable(QWidget* parent, TDBObjectProvider* provider)
{
    TNewTableCreator command;
    command.SetDBObjectProvider(provider);
    // Each dialog the command asks for is created with this parent, and the command owns it.
    command.SetDialogFactory([parent] { return std::make_unique<TCreateTableDlg>(parent); });
    return command.Execute();
}

void ShowTableStruct(QWidget* parent, TDBObjectProvider* provider, const std::string& table, const std::string& schema)
{
    TDBDictionary* dictionary = provider ? provider->GetDictionary() : nullptr;
    if (!dictionary)
        throw std::runtime_error("No database dictionary to read the table " + table + " from.");
    // The creator is declared before the dialog, so the dialog is destroyed first while the
    // creator it points to still exists.
    const std::unique_ptr<TTableCreator> creator = CreateTableCreator(provider->GetDBType());
    if (!creator)
        throw std::runtime_error("Tables can not be shown for the database kind " + provider->GetDBType() + ".");
    TCreateTableDlg dialog(parent);
    // View-only is set before any load, so the table's own names are kept and every cell is
    // read-only.
    dialog.SetViewOnly();
    dialog.SetTableCreator(creator.get());
    dialog.SetDictionary(dictionary);
    const std::unique_ptr<TTableInfo> info = dictionary->GetTableInfo(schema, table);
    dialog.LoadTableInfo(*info);
    dialog.exec();
    // The dialog is put back on the design view after closing, before it goes out of scope.
    dialog.ResetView();
}
