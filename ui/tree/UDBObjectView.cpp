/*
 * Shows a connection's database as a tree: a root node named after the database, with a Tables
 * folder and a Views folder filled from the provider's dictionary for the schema chosen in the
 * combo box. The combo box is shown only when the dictionary supports schemas. A popup menu on the
 * tree raises signals for the host (view data, create table, view structure, import or export a
 * large object), and refreshes or drops tables itself. Commands are enabled only while connected
 * and while no statement runs on the connection, a state that WatchStatementRuns feeds back
 * through ApplyCommandStates. SetDBObjectProvider must come before any command that reads the
 * dictionary, because RequireDictionary throws without one.
 */
#include "ui/tree/UDBObjectView.h"

#include "ui/common/UControlUtils.h"
#include "core/UStringUtils.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "db/UDBDictionary.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectProvider.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/UCommandGuard.h"
#include "ui/common/UStatementGuard.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// LoadFolder finds the folders by these captions and GetSelectedTable tells tables apart by them,
// so changing a caption changes both.
const QString TablesFolder = "Tables";
const QString ViewsFolder = "Views";

// Indexes into the pixmap table in NodeIcon, so the two must stay in the same order.
enum TNodeImage { niRoot, niTables, niViews, niTable, niView };

QIcon NodeIcon(const QWidget* widget, TNodeImage image)
{
    // Standard style icons, so the tree needs no image files; for example, niView, the fifth
    // value, maps to SP_FileLinkIcon.
    static const QStyle::StandardPixmap pixmaps[] = {QStyle::SP_DriveHDIcon, QStyle::SP_DirIcon,
                                                     QStyle::SP_DirLinkIcon, QStyle::SP_FileIcon,
                                                     QStyle::SP_FileLinkIcon};
    return widget->style()->standardIcon(pixmaps[image]);
}

// A node whose text is its tool tip: a long database path is cut in a
// narrow panel.
QTreeWidgetItem* NewNode(QTreeWidgetItem* parent, const QString& text, const QIcon& icon)
{
    auto* node = new QTreeWidgetItem(parent, QStringList(text));
    node->setToolTip(0, PlainToolTip(text));
    node->setIcon(0, icon);
    return node;
}

// The wait cursor on a widget for the life of the object.
class TWaitCursor {
public:
    // Scoped, so the destructor restores the cursor even when loading throws.
    explicit TWaitCursor(QWidget* widget) : Widget(widget) { Widget->setCursor(Qt::WaitCursor); }
    ~TWaitCursor() { Widget->unsetCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    QWidget* Widget;
};

// Every reader of the dictionary goes through this, so a null provider or a provider without a
// dictionary throws runtime_error instead of dereferencing null.
TDBDictionary& RequireDictionary(TDBObjectProvider* provider)
{
    TDBDictionary* dictionary = provider ? provider->GetDictionary() : nullptr;
    if (!dictionary)
        throw std::runtime_error("The object tree has no database dictionary.");
    return *dictionary;
}
}

TDBObjectView::TDBObjectView(QWidget* parent) : QWidget(parent)
{
    setObjectName("DBObjectView");
    lblSchema = NewPlainLabel("Schema");
    lblSchema->setObjectName("lblSchema");
    cbbSchema = new QComboBox;
    cbbSchema->setObjectName("cbbSchema");
    // Stays disabled until LoadSchemas fills it for a dictionary that supports schemas.
    cbbSchema->setEnabled(false);
    lblSchema->setBuddy(cbbSchema);
    tvDB = new QTreeWidget;
    tvDB->setObjectName("tvDB");
    tvDB->setHeaderHidden(true);
    tvDB->setColumnCount(1);
    tvDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDB->setRootIsDecorated(true);
    tvDB->setAccessibleName("Database objects");
    tvDB->setContextMenuPolicy(Qt::CustomContextMenu);
    pmTree = new QMenu(this);
    pmTree->setObjectName("pmTree");
    pmTree->setToolTipsVisible(true);

    auto* schemaRow = new QHBoxLayout;
    schemaRow->setContentsMargins(0, 0, 0, 0);
    schemaRow->addWidget(lblSchema);
    schemaRow->addWidget(cbbSchema, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(schemaRow);
    layout->addWidget(tvDB, 1);

    // activated rather than currentIndexChanged: only a choice by the user changes the database
    // and reloads the tree, not the clear and refill done in LoadSchemas.
    connect(cbbSchema, &QComboBox::activated, this, [this] { RunGuarded([this] { SchemaChanged(); }); });
    // The selection, not the current item: the tree makes its first node
    // current when it gets the focus, which chooses nothing.
    connect(tvDB, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    // A double-click and both data items in the menu raise the same signal.
    connect(tvDB, &QTreeWidget::itemDoubleClicked, this, [this] { Q_EMIT ViewDataRequested(); });
    // The position arrives in viewport coordinates, so it is mapped from the viewport to open the
    // menu at the pointer.
    connect(tvDB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { pmTree->popup(tvDB->viewport()->mapToGlobal(position)); });
    // From the keyboard the menu opens below the current node.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(key, tvDB);
        // WidgetShortcut makes the keys work only while the tree itself has the focus.
        shortcut->setContext(Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            const QRect node = tvDB->visualItemRect(tvDB->currentItem());
            // With no current item the rectangle is invalid, so the menu opens at the viewport's
            // top left corner.
            pmTree->popup(tvDB->viewport()->mapToGlobal(node.isValid() ? node.bottomLeft() : QPoint(0, 0)));
        });
    }
    SetAccessiblePopup(this, pmTree);
    connect(pmTree, &QMenu::aboutToShow, this, [this] { BeforePopup(); });

    // Hidden until LoadSchemas finds that the dictionary supports schemas.
    lblSchema->setVisible(false);
    cbbSchema->setVisible(false);
    // The popup items must exist before DisableCommands, which enables and disables them through
    // their pointers.
    CreatePopupItems();
    DisableCommands();
}

TDBObjectView::~TDBObjectView() = default;

QAction* TDBObjectView::AddCommand(const char* name, const QString& caption, const QString& hint)
{
    QAction* action = pmTree->addAction(caption);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    return action;
}

void TDBObjectView::CreatePopupItems()
{
    // RefreshItem marks that the items exist, so a second call adds no duplicate items.
    if (RefreshItem)
        return;
    RefreshItem = AddCommand("RefreshItem", "Refresh", "Refresh Object Tree");
    CreateTableItem = AddCommand("CreateTableItem", "Create Table", "Create New Table");
    DropTableItem = AddCommand("DropTableItem", "Drop Table", "Drop Table");
    ViewStructItem = AddCommand("ViewStructItem", "View Table Struct", "View Table Struct");
    ViewDataItem = AddCommand("ViewDataItem", "View Table Data", "View Table Data");
    pmTree->addSeparator();
    EditDataItem = AddCommand("pmiEditData", "View/Edit Data", "View/Edit Data");
    ImportLobItem = AddCommand("ImportLOB1", "Import LOB", "Import LOB");
    ExportLobItem = AddCommand("ExportLOB1", "Export LOB", "Export LOB");

    connect(RefreshItem, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            // The check runs again at trigger time, so a refresh is refused while a statement runs
            // even when the item is still enabled.
            if (!RefuseWhileStatementRuns())
                LoadObjects();
        });
    });
    connect(DropTableItem, &QAction::triggered, this, [this] { RunGuarded([this] { DropTable(); }); });
    // Creating a table needs no selection, so only the statement check applies before the signal
    // goes out.
    connect(CreateTableItem, &QAction::triggered, this, [this] {
        if (!RefuseWhileStatementRuns())
            Q_EMIT CreateTableRequested();
    });
    connect(ViewStructItem, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            if (!RefuseWhileStatementRuns())
                RequireTableThen(&TDBObjectView::ViewTableStructRequested);
        });
    });
    connect(ViewDataItem, &QAction::triggered, this, [this] { Q_EMIT ViewDataRequested(); });
    connect(EditDataItem, &QAction::triggered, this, [this] { Q_EMIT ViewDataRequested(); });
    connect(ImportLobItem, &QAction::triggered, this, [this] { Q_EMIT ImportLobRequested(); });
    connect(ExportLobItem, &QAction::triggered, this, [this] { Q_EMIT ExportLobRequested(); });
}

void TDBObjectView::SetDBObjectProvider(TDBObjectProvider* provider)
{
    // The connection is watched only when the provider changes to a non-null one, so setting the
    // same provider again does not watch a second time. A null provider skips the watch, and
    // RequireDictionary then throws.
    if (provider != Provider && provider)
        WatchStatementRuns(provider->GetConnection(), this, [this](bool runs) {
            StatementRuns = runs;
            ApplyCommandStates();
        });
    Provider = provider;
    TDBDictionary& dictionary = RequireDictionary(Provider);
    // Schemas are loaded first because LoadObjects reads the schema from the combo box.
    LoadSchemas();
    BuildRootNodes();
    LoadObjects();
    EnableCommands();
    // For ODBC the create, drop and structure items are hidden; elsewhere they are only enabled or
    // disabled.
    const bool odbc = dictionary.GetProviderName() == "ODBC";
    for (QAction* item : {CreateTableItem, DropTableItem, ViewStructItem})
        item->setVisible(!odbc);
}

void TDBObjectView::Clear()
{
    // The provider stays set; only the combo box, the tree and the command states are reset.
    cbbSchema->clear();
    tvDB->clear();
    DisableCommands();
}

void TDBObjectView::EnableCommands()
{
    Connected = true;
    ApplyCommandStates();
}

void TDBObjectView::DisableCommands()
{
    Connected = false;
    ApplyCommandStates();
}

void TDBObjectView::ApplyCommandStates()
{
    // For example, Connected true with StatementRuns true turns every item off, including both
    // dialog items through UpdateTableDialogCommands.
    const bool on = Connected && !StatementRuns;
    for (QAction* item : {RefreshItem, DropTableItem, ViewDataItem, EditDataItem, ImportLobItem, ExportLobItem})
        item->setEnabled(on);
    UpdateTableDialogCommands(on);
    // The loop above enabled Drop Table for any selection, so SelectionChanged narrows it, and
    // View Table Struct, to a selected table.
    if (on && SelectedNode())
        SelectionChanged();
}

bool TDBObjectView::RefuseWhileStatementRuns() const
{
    // Passes the provider's connection, or null before any provider is set.
    return ::RefuseWhileStatementRuns(Provider ? Provider->GetConnection() : nullptr);
}

void TDBObjectView::SetTableDialogAvailable(bool available)
{
    TableDialogAvailable = available;
    UpdateTableDialogCommands(Connected && !StatementRuns);
}

void TDBObjectView::UpdateTableDialogCommands(bool connected)
{
    // Both dialog commands need the dialog as well as the enabled state; when the dialog is
    // unavailable, the tool tip shows NotAvailableHint instead of the normal hint.
    CreateTableItem->setEnabled(connected && TableDialogAvailable);
    ViewStructItem->setEnabled(connected && TableDialogAvailable);
    CreateTableItem->setToolTip(TableDialogAvailable ? "Create New Table" : NotAvailableHint);
    ViewStructItem->setToolTip(TableDialogAvailable ? "View Table Struct" : NotAvailableHint);
}

void TDBObjectView::LoadSchemas()
{
    TDBDictionary& dictionary = RequireDictionary(Provider);
    cbbSchema->clear();
    const bool supported = dictionary.SupportsSchema();
    lblSchema->setVisible(supported);
    cbbSchema->setVisible(supported);
    if (!supported)
        return;
    for (const std::string& schema : dictionary.GetSchemas())
        cbbSchema->addItem(ToQ(schema));
    // findText returns -1 when the default schema is not in the list, which leaves no current item
    // and sets CurrentSchema to an empty string.
    cbbSchema->setCurrentIndex(cbbSchema->findText(ToQ(dictionary.GetDefaultSchema()), Qt::MatchExactly));
    cbbSchema->setEnabled(true);
    dictionary.CurrentSchema = FromQ(cbbSchema->currentText());
}

void TDBObjectView::SchemaChanged()
{
    const QString schema = cbbSchema->currentText();
    if (QTreeWidgetItem* root = tvDB->topLevelItem(0)) {
        // The root node shows the chosen schema's name in place of the database name.
        root->setText(0, schema);
        root->setToolTip(0, PlainToolTip(schema));
    }
    // The logon changes database before the objects are read. CurrentSchema is set only after
    // LoadObjects returns, so a throw while loading leaves the old value.
    if (Provider && Provider->GetLogon())
        Provider->GetLogon()->ChangeDatabase(FromQ(schema));
    LoadObjects();
    RequireDictionary(Provider).CurrentSchema = FromQ(schema);
}

void TDBObjectView::BuildRootNodes()
{
    TDBDictionary& dictionary = RequireDictionary(Provider);
    // Drops every earlier node. The folders show an expand indicator before they hold children,
    // and LoadFolder later turns it off for folders that stay empty.
    tvDB->clear();
    const QString database = ToQ(dictionary.GetDatabaseName());
    auto* root = new QTreeWidgetItem(tvDB, QStringList(database));
    root->setToolTip(0, PlainToolTip(database));
    root->setIcon(0, NodeIcon(this, niRoot));
    auto* tables = NewNode(root, TablesFolder, NodeIcon(this, niTables));
    auto* views = NewNode(root, ViewsFolder, NodeIcon(this, niViews));
    for (QTreeWidgetItem* folder : {tables, views})
        folder->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
}

QTreeWidgetItem* TDBObjectView::FindChildNode(QTreeWidgetItem* parent, const QString& text) const
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == text)
            return parent->child(i);
    return nullptr;
}

void TDBObjectView::LoadFolder(const QString& folderName, bool views, const std::string& schema)
{
    QTreeWidgetItem* root = tvDB->topLevelItem(0);
    QTreeWidgetItem* folder = FindChildNode(root, folderName);
    if (!folder)
        return;
    // takeChildren detaches the old nodes from the tree, and qDeleteAll frees them, because the
    // tree no longer owns them.
    qDeleteAll(folder->takeChildren());
    folder->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    TDBDictionary& dictionary = RequireDictionary(Provider);
    // For dictionaries without schemas the combo box is empty, so the schema is passed as an empty
    // string.
    const TStringList names = views ? dictionary.GetViews(schema) : dictionary.GetTables(schema);
    for (const std::string& name : names)
        NewNode(folder, ToQ(name), NodeIcon(this, views ? niView : niTable));
    root->setExpanded(true);
    folder->setExpanded(true);
}

void TDBObjectView::LoadObjects()
{
    TWaitCursor waitCursor(tvDB);
    const std::string schema = GetSchema();
    LoadFolder(TablesFolder, false, schema);
    LoadFolder(ViewsFolder, true, schema);
    tvDB->update();
}

std::string TDBObjectView::GetSchema() const
{
    return FromQ(cbbSchema->currentText());
}

const QTreeWidgetItem* TDBObjectView::SelectedNode() const
{
    const QList<QTreeWidgetItem*> selected = tvDB->selectedItems();
    return selected.isEmpty() ? nullptr : selected.constFirst();
}

std::string TDBObjectView::GetSelectedTable() const
{
    const QTreeWidgetItem* node = SelectedNode();
    // Only third-level nodes count (root, then folder, then object). For example, root, Tables,
    // users gives users, while the Tables node itself gives an empty string.
    if (!node || !node->parent() || !node->parent()->parent() || node->parent()->parent()->parent())
        return std::string();
    // A node under Views gives an empty string, so views never count as tables.
    return node->parent()->text(0) == TablesFolder ? FromQ(node->text(0)) : std::string();
}

std::string TDBObjectView::GetSelectedObject() const
{
    const QTreeWidgetItem* node = SelectedNode();
    // Uses the same depth rule as GetSelectedTable, but accepts views as well as tables.
    if (!node || !node->parent() || !node->parent()->parent() || node->parent()->parent()->parent())
        return std::string();
    return FromQ(node->text(0));
}

void TDBObjectView::SelectionChanged()
{
    // Drop Table and View Table Struct need a selected table; a view, a folder or the root turns
    // them off.
    const bool table = !GetSelectedTable().empty() && !StatementRuns;
    DropTableItem->setEnabled(table);
    ViewStructItem->setEnabled(table && TableDialogAvailable);
}

void TDBObjectView::BeforePopup()
{
    // Checked each time the menu opens, so View/Edit Data appears only when a table or a view is
    // selected.
    EditDataItem->setVisible(!GetSelectedObject().empty());
}

void TDBObjectView::RequireTableThen(void (TDBObjectView::*signal)())
{
    if (GetSelectedTable().empty()) {
        TUserServices::Get().ShowMessage("Please select a table.");
        return;
    }
    // Emits the member signal through the pointer, so one check serves every signal that takes no
    // arguments.
    Q_EMIT(this->*signal)();
}

void TDBObjectView::DropTable()
{
    if (RefuseWhileStatementRuns())
        return;
    const std::string name = GetSelectedTable();
    if (name.empty()) {
        TUserServices::Get().ShowMessage("Please select a table.");
        return;
    }
    // Cancel is the default button, and any answer other than OK keeps the table.
    if (TUserServices::Get().Ask("Drop table " + name + "?", mbOK | mbCancel, mbCancel) != mbOK)
        return;
    // The drop statement comes from the dictionary, for the schema in the combo box and the
    // selected table's name.
    const std::string sql = RequireDictionary(Provider).GetDropTableSql(GetSchema(), name);
    TDbConnection* connection = Provider->GetConnection();
    // Statements left open by the data pages would lock the table.
    connection->FinishStatements();
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Execute();
    // The query is unprepared right after it executes, and the tree then reloads so that the
    // dropped table's node goes.
    query.Unprepare();
    LoadObjects();
}
