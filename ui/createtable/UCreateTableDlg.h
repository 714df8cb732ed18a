#pragma once
// The create-table dialog: the user defines a table in two grids (columns,
// indexes), may look at the generated SQL ("View SQL"), and creates the
// table through the Execute SQL window. Switched to view-only mode, the same
// dialog shows the definition of an existing table: nothing can be edited,
// "OK" only closes it, and "View SQL" still shows its statements.
//
// Check-box cells of the columns grid read "1" (ticked) or "0"; flags given
// in another Boolean text ("-1", "True") show ticked when the text reads as
// true.
#include "core/UStringUtils.h"
#include "db/UCreateTableDialog.h"

#include <QDialog>

#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;
class QsciScintilla;
class TDBDictionary;
class TDBObjectProvider;
class TTableCreateExecuteForm;
class TTableCreator;
struct TTableInfo;

class TCreateTableDlg : public QDialog, public TCreateTableDialog {
    Q_OBJECT
public:
    explicit TCreateTableDlg(QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    // For good: nothing editable, no Cancel, no row buttons.
    void SetViewOnly();
    bool IsViewOnly() const { return ViewOnly; }

    // Binds the creator (not owned): the "Data Type" pick list, the grid
    // columns and tab the creator supports, the field-type modes.
    void SetTableCreator(TTableCreator* creator) override;
    // Shows the schema choice when the database kind has schemas.
    void SetDictionary(TDBDictionary* dictionary) override;
    void SetTableName(const std::string& name) override;
    std::string GetTableName() const override;
    void SetSourceFields(const TStringList* fields) override { SourceFields = fields; }
    // Replaces both grids by the source fields: names normalised and made
    // unique (letter case ignored) with "_001", "_002", ...; each with its
    // type, or the creator's default type.
    void LoadSourceFields() override;
    // Replaces the name, schema and both grids by the definition; names are
    // normalised as in LoadSourceFields, except in view-only mode, which
    // shows the table's own names.
    void LoadTableInfo(const TTableInfo& info);
    bool RunModal() override;
    // A table was created in the last run.
    bool IsCreated() const { return Created; }
    // Back to the design panel.
    void ResetView();

private Q_SLOTS:
    void OKBtnClick();
    void CancelBtnClick();
    void cbbChangeViewChange(int index);
    void cbbFieldTypeModeChange(int index);
    void btnInsertColumnClick();
    void btnDeleteColumnClick();
    void btnInsertIndexClick();
    void btnDeleteIndexClick();

private:
    void SelectSchema(const std::string& name);
    bool Validate();
    // The message about the name in the cell of that row when an earlier row
    // holds the same name, or one that differs only in letter case; empty
    // when there is none. what: "column" or "index".
    std::string SameNameMessage(const QTableWidget* grid, int col, int row, const std::string& what) const;
    void FillTableInfo(TTableInfo& info) const;
    void RefreshSqlView();
    std::string CreateTable();
    void ShowDesignPanel();
    void ShowSqlPanel();
    void ApplyFieldTypeMode();

    // Cells by grid column and row, both counted from 1 as the title row and
    // the row-number column are not.
    std::string Cell(const QTableWidget* grid, int col, int row) const;
    void SetCell(QTableWidget* grid, int col, int row, const std::string& text);
    bool IsCheckColumn(const QTableWidget* grid, int col) const;
    void InsertRow(QTableWidget* grid);
    void DeleteRow(QTableWidget* grid, const std::string& message);
    void ClearRows();
    void SelectCell(int page, QTableWidget* grid, int col, int row);
    // Loads the columns of one field list into the columns grid (names from
    // names, everything else looked up in info by the source name).
    void LoadColumns(const TStringList& names, const TTableInfo* info, const TStringList* types);

    TTableCreateExecuteForm* ExecuteForm;
    TTableCreator* TableCreator = nullptr;
    const TStringList* SourceFields = nullptr;
    TStringList DetectedTypes;
    bool ViewOnly = false;
    bool Created = false;
    TDBDictionary* Dictionary = nullptr;

    QWidget* pnlDesign;
    QLabel* lblSchema;
    QComboBox* cbbSchema;
    QLabel* lblTableName;
    QLineEdit* edtTableName;
    QLabel* lblFieldTypeMode;
    QComboBox* cbbFieldTypeMode;
    QTabWidget* pcTable;
    QWidget* tsColumns;
    QWidget* tsIndexes;
    QTableWidget* grdColumns;
    QTableWidget* grdIndexes;
    QToolButton* btnInsertColumn;
    QToolButton* btnDeleteColumn;
    QToolButton* btnInsertIndex;
    QToolButton* btnDeleteIndex;
    QWidget* pnlSql;
    QsciScintilla* synSql;
    QComboBox* cbbChangeView;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
};

// "Create Table": runs the create-table dialog on the provider's database
// (its statements as one transaction on the provider's connection); true
// when a table was created, so that the caller refreshes its tree. Raises
// when the database kind has no table creator.
bool ExecuteCreateTable(QWidget* parent, TDBObjectProvider* provider);

// "View Table Struct": shows the definition of the table, as the provider's
// dictionary reads it, in the dialog's view-only mode.
void ShowTableStruct(QWidget* parent, TDBObjectProvider* provider, const std::string& table,
                     const std::string& schema = std::string());
