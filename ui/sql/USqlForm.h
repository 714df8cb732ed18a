#pragma once
// The SQL window: a page in which the user types SQL and runs it on the
// program's connection. A text that begins with "select" and holds one
// statement runs as a query into the editable grid; anything else runs as a
// script, statement after statement, and when its last statement returns
// rows they appear in the grid (that statement runs once, as the grid's
// query). Messages and errors go to the info text (errors in red); the
// status bar shows "%d records, %.3f seconds." after a query.
//
// Cells of byte and large-object columns are buttons that open the field
// editor (a click, Space or Enter); "Edit Cell" in the grid's popup opens it
// for a text column. Ctrl+Tab or F6 goes from the SQL text to the result
// (the grid or the messages), Ctrl+Shift+Tab or Shift+F6 back; in the grid
// Tab goes on to the next control, and the navigator's buttons take the
// focus. The window makes its three field editors (text, bytes, large
// object) once and reuses them for every cell, so an editor window keeps its
// size and zoom; a test may put a TCellEditor in their place.
//
// The edit commands (EditCut1 ... EditDelete1) act on the control that has
// the focus: the SQL text, the info text, the grid's cell editor or the
// grid's current cell.
//
// A run, and the reading of the rows to the end (">|", Ctrl+End), go on on
// a worker thread that has the connection meanwhile
// (platform/sqlite/UDbWorker.h); the window's thread keeps its event loop,
// so the window paints and answers (a screen reader's questions too). Run
// and the commands that need the connection are off, "Stop" is on. Escape
// or "Stop" ends the statement (SQLite undoes what it did; a script stops at
// that statement, the ones before it stay done), or the reading at the rows
// read so far, which ">|" goes on from; a step that SQLite cannot stop is
// said so, and runs to its end. The rows read arrive in the grid every
// FetchSliceMs. Closing the page or the program meanwhile stops the work
// first and closes when it has ended. Other pages on the connection refuse
// Run, ">|" and opening a cell, and read their rows after the run.
#include "db/USqlResultSet.h"
#include "ui/sql/URecordCursor.h"

#include <QElapsedTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QCloseEvent;
class QFont;
class QMenu;
class QStatusBar;
class QTableView;
class QTextEdit;
class QToolBar;
class QsciScintilla;
class QTimer;
class TDBObjectProvider;
class TDbWorker;
class TFieldEditor;
class TLongWork;
class TSqlDataSet;

enum class TCellEditorKind { String, Binary, Blob };

// Opens the field editor of the kind on one field of the cursor's current
// row; with readOnly nothing may be written. Returns true when the value
// changed (it then sits in the cursor's edit buffer, or was posted).
using TCellEditor =
    std::function<bool(TCellEditorKind kind, TRecordCursor& cursor, int field, bool readOnly, QWidget* parent)>;

class TSqlForm : public QWidget {
    Q_OBJECT
public:
    explicit TSqlForm(TDBObjectProvider* provider, QWidget* parent = nullptr);
    ~TSqlForm() override;

    void SetCellEditor(TCellEditor editor) { CellEditor = std::move(editor); }
    // Chooses the grid font; false when cancelled. A font dialog by default.
    using TFontChooser = std::function<bool(QFont& font)>;
    void SetFontChooser(TFontChooser chooser) { FontChooser = std::move(chooser); }

    void SetSqlText(const std::string& text);
    std::string GetSqlText() const;

    // Commands.
    void actRunSqlExecute();
    void actClearExecute();
    void tbLoadClick();
    void tbSaveClick();
    void Font1Click();
    void EditStringCell();
    void EditBinaryCell();
    void EditBlobCell();
    // The edit commands on the focused control (the SQL text when no
    // control of the window has the focus).
    enum class TEditCommand { Cut, Copy, Paste, SelectAll, Undo, Delete };
    void RunEditCommand(TEditCommand command);
    // Starts reading the rows to the end on the worker (see the top; the
    // status at most every StatusIntervalMs). A stop leaves the count of the
    // rows the grid holds in the status bar.
    void FetchToEnd();
    static constexpr int DefaultFetchSliceMs = 100;
    static constexpr int StatusIntervalMs = 250;
    // Milliseconds between two showings of the rows read.
    void SetFetchSlice(int milliseconds) { FetchSliceMs = milliseconds; }
    bool IsFetching() const { return Fetching; }
    // Ends the reading, or the running statement ("Stop", Escape).
    void StopFetch();
    // True while a run (query or script) is under way.
    bool IsRunning() const { return Running; }
    // True while a run or a reading is under way.
    bool IsWorking() const { return Running || Fetching; }
    // Milliseconds a stop of the reading leaves the worker to end between
    // rows before it ends the statement inside its step.
    static constexpr int FetchStopGraceMs = 10;
    // Milliseconds without progress from SQLite after a stop, after which
    // the window says that the step cannot be stopped.
    static constexpr int NoProgressMs = 200;
    const TDbWorker& GetWorker() const { return *Worker; }

    void ShowGrid();
    void ShowInfo();
    // The keyboard focus to the result (the grid, or the messages when they
    // are shown) or back to the SQL text.
    void SwitchArea(bool toResult);

    TSqlDataSet* GetDataSet() const { return DataSetSql; }
    double GetElapsedMs() const { return ElapsedMs; }
    QString GetStatusText() const;

    // True while the grid holds a row with changes not posted.
    bool HasPendingEdits() const;
    // Before the page closes (or the connection goes): unposted changes are
    // posted, dropped or kept as the user answers; false when the page must
    // stay open.
    bool QueryClose();
    // Closes the grid's statement and drops its rows and edit buffer.
    void ReleaseData();

    // The window's own field editor of the kind.
    TFieldEditor* GetCellEditor(TCellEditorKind kind) const;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TRunOutcome;
    void CreateControls();
    void CreateNavigator(QToolBar* bar);
    // Runs text on the worker: as one query into the grid when select (and
    // it holds one statement), else as a script. A copy: the text may be
    // the grid's own statement, which the run drops.
    void StartRun(std::string text, bool select);
    void EndRun(const TRunOutcome& outcome);
    // The rows to the end: the jump to the last rows when it applies, else
    // the reading on to the end; moveToLast moves to the last row
    // afterwards.
    void StartFetch(bool moveToLast);
    void ReadOn();
    // The rows the worker has read so far to the grid (every FetchSliceMs,
    // and when it has ended).
    void ShowRowsRead(bool ended);
    void EndFetch();
    // The work's token for closes (held from the start to the end of a run
    // or a reading), and its common start and end.
    void BeginWork();
    void EndWork();
    void WatchStop();
    // The run's note on a statement that Stop ended; number 0: a single
    // statement.
    void ShowStopped(const std::string& statement, int number);
    // True, with a note in the status bar, while long work of another page
    // runs: this page starts no statement meanwhile.
    bool OtherWorkRuns();
    // Run, the file commands and the navigator off while the window works.
    void SetWorking(bool working);
    void AddInfo(const QString& text);
    void SetInfoRed();
    void ShowPostError(const QString& message);
    void EditCell(TCellEditorKind kind);
    void EditWithOwnEditor(TCellEditorKind kind, int field, bool readOnly);
    void RunGridEditCommand(TEditCommand command);
    // Widens the numeric columns to their values on one line.
    void FitNumericColumns();
    void ScrollSqlToStart();
    void MoveToLastRow();
    // The selected text, or the whole text when nothing is selected.
    QString TextToRun() const;
    bool PostPending();
    void SyncGridRow();
    void OnCurrentRowChanged(int row, int previous);
    void OnButtonClicked(int row, int field);
    void ShowGridMenu(const QPoint& at);
    void UpdateNavigator();
    void Navigate(const QString& command);

    TDBObjectProvider* Provider;
    TSqlDataSet* DataSetSql;
    TCellEditor CellEditor;
    TFontChooser FontChooser;
    double ElapsedMs = 0;
    bool Restoring = false;
    bool Fetching = false;
    int FetchSliceMs = DefaultFetchSliceMs;
    bool Running = false;
    // Of the reading under way: move to the last row at its end; what ended
    // it other than a stop (an error, a changed file), which the status
    // bar shows already.
    bool MoveToLastAfterFetch = false;
    bool FetchTold = false;
    QElapsedTimer SinceStatus;
    QElapsedTimer RunClock;
    std::unique_ptr<TDbWorker> Worker;
    // Held while a run or a reading goes on, so that a close waits for it.
    std::unique_ptr<TLongWork> Work;
    QTimer* StopWatch = nullptr;
    std::shared_ptr<TSqlResultSet::TReadAhead> Reading;
    QTimer* ShowRowsTimer = nullptr;
    std::unique_ptr<TFieldEditor> StringCellEditor;
    std::unique_ptr<TFieldEditor> BinaryCellEditor;
    std::unique_ptr<TFieldEditor> BlobCellEditor;

    QsciScintilla* edtSql = nullptr;
    QWidget* pnlGrid = nullptr;
    QWidget* pnlInfo = nullptr;
    QTableView* grdData = nullptr;
    QTextEdit* memInfo = nullptr;
    QStatusBar* SqlStatusBar = nullptr;
    QToolBar* dbnvgr1 = nullptr;
    QMenu* pmGrid = nullptr;
    QAction* actRunSql = nullptr;
    QAction* actClear = nullptr;
    QAction* mniEditCell = nullptr;
    QAction* Font1 = nullptr;
    QAction* actStopFetch = nullptr;
    QWidget* ToolBar2 = nullptr;
    QString FirstPanelText;
};
