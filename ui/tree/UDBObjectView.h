#pragma once
// The browser of the connected database for the main window's left panel:
// the schema label and combo box ("lblSchema", "cbbSchema"; shown only for
// kinds with schemas, so never for SQLite) above the tree "tvDB". The tree
// holds a root named after the database, the folders "Tables" and "Views",
// and one node per table and view, as the dictionary lists them; each
// node's text is also its tool tip. The selection is what the user
// selected, not the current node the tree sets when it gets the focus.
//
// The pop-up menu "pmTree" starts with the tree's own commands, made once
// per view whatever the number of logons: "Refresh", "Create Table", "Drop
// Table", "View Table Struct", "View Table Data"; then the entries the main
// window acts on: "View/Edit Data" (shown only while a table or view is
// selected), "Import LOB", "Export LOB". The view handles Refresh and Drop
// Table itself and emits a signal for the others; a double-click on the
// tree is "View Table Data". "Create Table" and "View Table Struct" stay
// disabled, with the tool tip NotAvailableHint, until
// SetTableDialogAvailable(true).
//
// While a statement runs on the connection (a SQL window's worker has it)
// every command of the menu is off, and Refresh, Drop Table, Create Table
// and View Table Struct refuse with a message when they come another way.
//
// Questions and messages go through TUserServices. A command's exception
// goes to the application's exception handling.
#include <QWidget>

#include <string>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TDBObjectProvider;

class TDBObjectView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* NotAvailableHint = "Not available yet.";

    explicit TDBObjectView(QWidget* parent = nullptr);
    ~TDBObjectView() override;

    // After a logon: keeps the provider (not owned), loads the schemas,
    // builds the root and the two folders, loads the objects and enables the
    // commands. Dictionary errors raise (the wait cursor is restored first).
    void SetDBObjectProvider(TDBObjectProvider* provider);
    // At log-off: schemas and nodes removed, commands disabled.
    void Clear();
    void EnableCommands();
    void DisableCommands();
    // Reloads the tables and views under their folders.
    void LoadObjects();
    void Refresh() { LoadObjects(); }

    // The schema combo's text (empty for SQLite).
    std::string GetSchema() const;
    // The selected node's text when it is a table (its parent is the folder
    // "Tables"); empty otherwise.
    std::string GetSelectedTable() const;
    // The selected node's text when it is a table or a view; empty otherwise.
    std::string GetSelectedObject() const;

    // "Drop Table": asks "Drop table <name>?" (OK/Cancel), finishes the
    // connection's open statements, runs the dictionary's drop statement as
    // one statement and reloads. Without a selected table: "Please select a
    // table.". A failing statement raises; the tree is then not reloaded.
    void DropTable();
    // Whether "Create Table" and "View Table Struct" can run (they emit
    // CreateTableRequested and ViewTableStructRequested).
    void SetTableDialogAvailable(bool available);

    QTreeWidget* GetTree() const { return tvDB; }
    QMenu* GetPopupMenu() const { return pmTree; }
    TDBObjectProvider* GetDBObjectProvider() const { return Provider; }

Q_SIGNALS:
    // "View Table Data", "View/Edit Data" and a double-click; the receiver
    // checks the selection itself (GetSelectedObject).
    void ViewDataRequested();
    void ImportLobRequested();
    void ExportLobRequested();
    void CreateTableRequested();
    void ViewTableStructRequested();

private:
    void CreatePopupItems();
    QAction* AddCommand(const char* name, const QString& caption, const QString& hint);
    void LoadSchemas();
    void BuildRootNodes();
    void LoadFolder(const QString& folder, bool views, const std::string& schema);
    QTreeWidgetItem* FindChildNode(QTreeWidgetItem* parent, const QString& text) const;
    // The node the user selected (not merely the current one), or none.
    const QTreeWidgetItem* SelectedNode() const;
    void SchemaChanged();
    void SelectionChanged();
    void UpdateTableDialogCommands(bool connected);
    // The commands' states from the logon, the statement running and the
    // selection.
    void ApplyCommandStates();
    bool RefuseWhileStatementRuns() const;
    void BeforePopup();
    void RequireTableThen(void (TDBObjectView::*signal)());

    TDBObjectProvider* Provider = nullptr;
    bool TableDialogAvailable = false;
    bool Connected = false;
    bool StatementRuns = false;

    QLabel* lblSchema = nullptr;
    QComboBox* cbbSchema = nullptr;
    QTreeWidget* tvDB = nullptr;
    QMenu* pmTree = nullptr;
    QAction* RefreshItem = nullptr;
    QAction* CreateTableItem = nullptr;
    QAction* DropTableItem = nullptr;
    QAction* ViewStructItem = nullptr;
    QAction* ViewDataItem = nullptr;
    QAction* EditDataItem = nullptr;
    QAction* ImportLobItem = nullptr;
    QAction* ExportLobItem = nullptr;
};
