#pragma once
// The rows of one SQL statement: the row store and the positions of rows
// not read yet, the key and whether the result can be written, writing a
// row back, noticing changes of the file, the record count, and reading
// large objects. It needs Qt Core only; the SQL window's table model
// (ui/sql/USqlDataSet.h) shows it in a grid (and formats its values) and
// hands it to the field editor as a record cursor, and hears of its
// changes through TResultSetObserver.
//
// Rows are read on demand in blocks (CanFetchMore/FetchMore, or MoveTo a row
// not read yet) through a forward-only statement into a packed row store
// (db/USqlRowStore.h); the record count comes from a separate count query.
// The jump to the end of a long result whose count is known reads only the
// last rows (ReadLastRows) and holds places for the rows between, which the
// row loader (db/USqlRowLoader.h) reads a block at a time when one of them
// is first shown or used. The key comes from db/USqlResultKey.h.
//
// No read lock waits for the user: the statement that reads on, the
// loader's statement and an open part reader are let go when nothing was
// read for a while (SetIdleReleaseMs). Reading on then starts a statement
// again after the last row read: by the rowid where the statement scans one
// table by its rowid (while the table's rowids hold), otherwise by position
// while the file is as it was (rows the set itself wrote allowed for, their
// rows not shown twice). When the file changed, reading stops there and
// OnResultOutdated tells the window.
//
// Large-object columns (memo, blob) are never kept: the row cache holds
// their storage class, size and, for small ones, a digest (db/USqlCell.h);
// GetValue reads the value from its table when asked, and a large object
// of a row whose rowid is known is read by parts (OpenValueParts/
// ReadValuePart) through SQLite's incremental reading. For a plain select
// the rows are read through a wrapper that asks only the type and size of
// a large object that is not small, so SQLite does not even load it.
//
// Finding a row again, reading its large objects and writing it back go
// through db/USqlRowGuard.h, which holds the rule: exactly the row the grid
// shows, or refused with the row and the cause. The result is writable when
// its rows are rows of exactly one table and it holds that table's rowid
// (or the column that aliases it) or all of its primary-key columns.
// Columns that are expressions are read-only. An edit keeps a value's
// storage class (a TEXT value stays TEXT in a BLOB column).
//
// Change detection: the row loader notes the file's state when the
// statement runs (PRAGMA data_version and schema_version of every file for
// other connections, VACUUM and changes of definition, the connection's
// total of changed rows for the other windows on it). Rows held a place for
// are read only while that state holds (checked inside the read's own
// snapshot); once the file changed they are shown empty and
// OnResultOutdated tells the window. A row the set inserts or writes while
// the statement still gives rows is not shown twice when the statement
// comes to it.
//
// The count query gets a short time on the connection; when it needs more
// (a large table not in the cache), it goes on in a worker thread on a
// connection of its own to the same file, the record count stays unknown
// (-1) meanwhile, and OnRecordCountKnown tells when it is there. Inside a
// transaction the count runs to its end at once (a second connection would
// not see the transaction's rows).
//
// The set is a client of its connection: when the connection closes,
// the statement is finished and the rows read so far stay readable (large
// objects no longer).
//
// Threads: the set belongs to the thread that made it. The SQL window runs
// its statement on a worker (platform/sqlite/UDbWorker.h): between
// BeginWorkerRun and EndWorkerRun, both on the set's own thread, only the
// worker calls the set (Open), which then tells its observer nothing, and a
// count that arrives meanwhile waits for EndWorkerRun; what Open makes there
// goes to the set's own thread before it returns. The reading of the rows to
// the end runs there too: ReadAhead, on the worker, steps the fetch
// statement into a TReadAhead of its own and touches nothing the set's own
// thread reads meanwhile; TakeReadAhead, on the set's thread, adds the rows
// read so far (as often as it likes, while the worker reads on) and tells
// the view. The jump to the end splits the same way (ReadTailRows there,
// TakeLastRows here). The statements are not let go for the idle time
// while the worker reads or the connection is lent.
//
// A stop of that reading holds the reading where it stopped: the set reads
// no further rows on its own thread (CanFetchMore is false) until a
// ReadAhead reads on. When the stop ended the fetch statement inside a step
// (a row that comes slowly), the next ReadAhead starts it again after the
// rows it gave, as reading on after the idle time does (see above); when
// the file changed so that it cannot, the set says so (OnResultOutdated).
#include "db/URecordState.h"
#include "db/USqlCell.h"
#include "db/USqlResultKey.h"
#include "db/USqlRowLoader.h"
#include "db/USqlRowStore.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UFieldType.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QTimer;
class TDbBlob;
class TSqlRecordCounter;
class TSqlRowGuard;
class TDbQuery;

// What a result set tells its view, in the order a table model needs: each
// Begin before the change, its End after it. Rows are numbered as the view
// shows them (a new row not posted yet included).
class TResultSetObserver {
public:
    virtual ~TResultSetObserver() = default;
    virtual void OnBeginReset() {}
    virtual void OnEndReset() {}
    virtual void OnBeginInsertRows(int first, int last) { (void)first, (void)last; }
    virtual void OnEndInsertRows() {}
    virtual void OnBeginRemoveRows(int first, int last) { (void)first, (void)last; }
    virtual void OnEndRemoveRows() {}
    virtual void OnCellsChanged(int firstRow, int lastRow, int firstField, int lastField)
    {
        (void)firstRow, (void)lastRow, (void)firstField, (void)lastField;
    }
    // The row's mark (current, edited, new) changed.
    virtual void OnRowMarkChanged(int row) { (void)row; }
    // The state (browse, edit, insert) changed.
    virtual void OnStateChanged() {}
    // The current row moved or its values changed.
    virtual void OnRecordChanged() {}
    // The count of a count query that went on in the worker.
    virtual void OnRecordCountKnown() {}
    // The record count changed (a row inserted or deleted, the jump to the
    // end).
    virtual void OnRecordCountChanged() {}
    // Reading more rows failed (the rows read so far stay); told from the
    // event loop.
    virtual void OnFetchFailed(const QString& message) { (void)message; }
    // The file changed under rows not read yet: they show empty, or are
    // not read; told from the event loop.
    virtual void OnResultOutdated(const QString& message) { (void)message; }
};

class TSqlResultSet : private TDbConnectionClient {
public:
    explicit TSqlResultSet(TDbConnection* connection);
    ~TSqlResultSet() override;
    TSqlResultSet(const TSqlResultSet&) = delete;
    TSqlResultSet& operator=(const TSqlResultSet&) = delete;

    // Who hears of changes (none: nobody).
    void SetObserver(TResultSetObserver* observer);

    TDbConnection* GetConnection() const { return Connection; }

    // Runs the statement (one statement; a trailing ";" is allowed) and reads
    // its first block of rows. A statement that writes (insert ... returning)
    // is read to its end at once. Raises the data-access error when it
    // cannot run; the set is closed then.
    void Open(const std::string& sql);
    // Drops the rows, the edit buffer and the statement.
    void Close();
    // A run on a worker (see the top of this file).
    void BeginWorkerRun();
    void EndWorkerRun();
    bool IsOpen() const { return Active; }
    const std::string& GetSql() const { return Sql; }

    // Rows read so far, and whether the statement has given all of them.
    int GetFetchedCount() const;
    // When the record count is known and at least the positional rows (see
    // SetPositionalRows) are still to read, reads the last block of rows
    // and holds places for the rows between, which count as read from then
    // on (IsFetchedAll) but are read only when used. False when that does
    // not apply: the caller reads on to the end instead.
    bool ReadLastRows();
    // The same in three halves for a worker: PlanLastRows on the set's
    // thread (false when the jump does not apply), ReadTailRows on the
    // worker (false when the rows cannot be read: read on instead),
    // TakeLastRows on the set's thread.
    struct TLastRows {
        int Total = 0;
        int Stored = 0;
        bool CountFromWorker = false;
        std::vector<std::string> Tail;
    };
    bool PlanLastRows(TLastRows& last) const;
    bool ReadTailRows(TLastRows& last);
    void TakeLastRows(TLastRows& last);
    void SetPositionalRows(int rows) { PositionalRows = rows; }
    // Rows held a place for and not read yet.
    int GetUnreadCount() const { return Rows->UnreadCount(); }
    // True once the file changed under rows held a place for (they show
    // empty; the statement must run again to read them).
    bool IsOutdated() const { return Loader && Loader->IsOutdated(); }
    // Milliseconds without a read after which the statements that read on
    // and an open part reader are let go (with the read lock they hold).
    void SetIdleReleaseMs(int milliseconds);
    // True while a statement or part reader of the set is open (tests).
    bool HoldsRead() const;
    // Statements opened at a position so far (tests).
    int PositionOpenCount() const { return Loader ? Loader->PositionOpenCount() : 0; }
    // True when the statement gives its rows by rising rowid (a plain scan
    // of one table whose rowid the result holds): rows not read are then
    // found from the rowid of a row read next to them, not by counting.
    bool IsKeyOrdered() const;
    bool IsFetchedAll() const { return FetchedAll; }
    void FetchAll();
    // Rows shown (read, held a place for, and a new row not posted yet).
    int RowCount() const;
    // Not while the connection is lent to a worker that runs a statement,
    // nor while a stop holds the reading: the rows are read after it.
    bool CanFetchMore() const
    {
        return Active && !FetchedAll && !ReadingHeld && !(Connection && Connection->IsBusy());
    }
    // Reads the next block (growing with the rows read).
    void FetchMore();
    // The reading to the end on a worker (see the top).
    struct TReadAhead {
        // The rows read and not taken yet: the worker adds them, the set's
        // thread takes them, both under the lock.
        std::mutex Lock;
        TSqlRowStore Rows;
        // What ended the reading, written by the worker before ReadAhead
        // returns: the end; the stop (between rows, or inside a step); the
        // stop ended the fetch statement inside a step; the statement could
        // not start again after the rows read (the file changed); an error.
        bool AtEnd = false;
        bool Stopped = false;
        bool Interrupted = false;
        bool Outdated = false;
        std::string Error;
    };
    // Reads to the end, or until stop says so (asked between rows, from the
    // worker), into a new TReadAhead.
    void ReadAhead(TReadAhead& reading, const std::function<bool()>& stop);
    // Adds the rows read so far and tells the view; ended (once ReadAhead
    // has returned): what ended the reading too. Returns the rows added.
    int TakeReadAhead(TReadAhead& reading, bool ended);
    // A reading to the end that a stop ended before the end: holds the
    // reading (see the top) until a ReadAhead goes on.
    void HoldReading() { ReadingHeld = !FetchedAll; }
    bool IsReadingHeld() const { return ReadingHeld; }
    void SetBlockSize(int rows) { BlockSize = rows > 0 ? rows : 1; }
    // Milliseconds the count query may take before it moves to the worker.
    void SetCountBudget(int milliseconds) { CountBudgetMs = milliseconds; }

    // Why the result cannot be modified (empty when it can).
    const std::string& GetReadOnlyReason() const { return Key.ReadOnlyReason; }

    // The value a row shows in a field (the edit buffer's for the row being
    // edited or inserted); a NULL cell outside the rows.
    TSqlCell GetCell(int row, int field) const;

    // True when the edit buffer holds a changed field.
    bool IsModified() const;
    // Starts a new row before the current one (at the end when there is
    // none); Post inserts it.
    void Insert();
    // Deletes the current row from its table (exactly one row, or refused
    // with std::runtime_error).
    void Delete();

    // The record: a current row that moves, fields read and written by
    // index, and the edit states (the field editor's record cursor over
    // this set forwards to these).
    int GetRecordCount() const;
    int GetCurrentRow() const { return CurrentRow; }
    // Moves the current row (reading on when it is not read yet); false
    // while a row is edited or when there is no row there.
    bool MoveTo(int row);
    int GetFieldCount() const { return static_cast<int>(Fields.size()); }
    int FindField(const std::string& name) const;
    std::string GetFieldName(int field) const;
    TFieldType GetFieldKind(int field) const;
    std::string GetDeclaredType(int field) const;
    bool CanModify() const { return Active && Key.ReadOnlyReason.empty(); }
    bool IsFieldReadOnly(int field) const;
    bool IsNull(int field) const;
    QByteArray GetValue(int field) const;
    void SetValue(int field, const QByteArray& value);
    void SetNull(int field);
    qint64 OpenValueParts(int field);
    QByteArray ReadValuePart(int field, qint64 offset, qint64 length);
    // Closes the part reader and gives the memory that reading values left
    // behind back to the system.
    void ReleaseValues();
    // Large objects read whole, and parts read, since the set was made
    // (for tests and benchmarks).
    int WholeReadCount() const { return *WholeReads; }
    int PartReadCount() const { return PartReads; }
    TRecordState GetState() const { return State; }
    void Edit();
    // Writes the edit buffer back; raises std::runtime_error when that
    // fails, and then stays in the edit state with the buffer kept.
    void Post();
    void Cancel();

    // True when the field's cells are large objects or bytes (shown as
    // buttons, edited in the field editor).
    bool IsButtonField(int field) const;
    // True for integer, real, decimal and currency fields.
    bool IsNumericField(int field) const;

private:
    struct TField {
        std::string Name;
        TFieldType Kind = ftUnknown;
        std::string DeclaredType;
        std::string OriginDb, OriginTable, OriginColumn;
        bool Lob = false;       // not kept in the row cache
        bool Writable = false;  // comes from the update table
    };
    struct TEditBuffer {
        std::vector<bool> Changed;
        TSqlRow Cells;
    };
    // True when the file is as it was when the statement ran (asked while a
    // read statement is active, about that read's snapshot).
    bool IsCurrent() const { return Loader && Loader->IsCurrent(); }
    // True while the positions of the rows read hold: the file as it was,
    // no row of the result written by the set.
    bool PositionsHold() const { return IsCurrent() && !RowsChanged; }
    bool IsGone(int stored) const;
    std::vector<bool> LobFlags() const;
    // The stored index of a shown row (-1 for the new row).
    int StoredRow(int row) const;

    void ReleaseStatements() override;
    void StartCount();
    void StartCounter(const std::string& sql);
    void StopCounter();
    void RestartCounter();
    void CountFinished(int generation, std::int64_t count);
    void ConnectionDestroyed() override;

    void AnalyseFields(TDbQuery& query);
    void FindKey();
    void OpenFetchQuery();
    bool FetchRows(int count);
    // Steps the fetch statement, handing each row to add, while more() says
    // so, passing over the rows the grid holds already; true when the
    // statement has given all its rows. Raises its error.
    template <class TAdd, class TMore>
    bool StepFetch(TAdd add, TMore more);
    // Starts the fetch statement again after the rows it gave, once it was
    // let go (the idle time) or a stop ended it inside a step: Later while
    // the connection serves a statement elsewhere, Ended when it cannot run
    // any more, Outdated when the file changed so that the rows after those
    // read cannot be found (reading ends there). Tells nothing.
    enum class TResume { Resumed, Later, Ended, Outdated };
    TResume ResumeFetch();
    // What the window is told then.
    QString RowsAfterNotShownText() const;
    // Notes that a read happened: the statements are let go after the idle
    // time from now.
    void Touch() const;
    // Lets go of the statements and the part reader (the idle time passed),
    // unless a worker reads or the connection is lent: later then.
    void ReleaseReads();
    // Tells the view of the rows FetchRows stored since storedBefore (shown
    // rows then: before), and of an error it met; returns the rows added.
    int ShowFetched(int before, int storedBefore, const QString& error);
    // Reads every row not read yet: a change of rows moves the positions.
    void ReadAllUnread();
    void MakeLoader();
    TSqlRow CachedRow(int row) const;
    TSqlCell CurrentCell(int field) const;
    QByteArray ReadLob(int row, int field) const;
    // Runs a write of the set's own (moves: it may move the rows after it
    // back; inserts: on), counting the rows it changed as the set's.
    void WriteRow(const std::function<void()>& write, bool moves, bool inserts);
    void EnsureEdit();
    void SetState(TRecordState state);
    void Notify() { Observer->OnRecordChanged(); }

    TDbConnection* Connection = nullptr;
    std::string Sql;
    bool Active = false;
    bool Writes = false;  // the statement changes data
    std::vector<TField> Fields;
    std::unique_ptr<TDbQuery> FetchQuery;
    bool Wrapped = false;
    std::string WrappedSql;  // of the fetch query, when Wrapped
    // Where the statement that reads on stands: the rows it gave (those
    // shown and those left out as shown already), the rowid of the last row
    // it gave, and the set's own writes since it started (each may move the
    // rows after it back by one; an insert may move them on).
    int FetchPosition = 0;
    std::int64_t LastFetchedRowid = 0;
    bool HasLastFetchedRowid = false;
    int OwnMoves = 0;
    int OwnInserts = 0;
    bool RowsChanged = false;  // a row of the result written since it ran
    // Keys of the rows in the grid that the statement may give again (rows
    // inserted or edited while it still gives rows, and the rows before a
    // statement started again after the set's own writes).
    std::vector<std::string> PostedKeys;
    bool CountFromWorker = false;
    int PositionalRows = 50000;
    int IdleReleaseMs = 1000;
    bool FetchedAll = true;
    // A stop of the reading to the end holds the reading (see the top).
    bool ReadingHeld = false;
    int BlockSize = 200;
    std::unique_ptr<TSqlRowStore> Rows;
    // Reads the places held for rows (from Open to Close).
    std::unique_ptr<TSqlRowLoader> Loader;
    std::int64_t CountedRecords = -1;  // of the count query, adjusted by inserts and deletes
    int CountBudgetMs = 250;
    std::unique_ptr<TSqlRecordCounter> Counter;
    int CountGeneration = 0;

    // Where the rows are written, and by which key; the reason they cannot
    // be when the result is read-only.
    TSqlResultKey Key;
    // Finds a row again to read or write it.
    std::unique_ptr<TSqlRowGuard> Guard;

    TRecordState State = TRecordState::Browse;
    int CurrentRow = -1;
    TEditBuffer Buffer;
    int InsertRow = -1;

    // The value open for reading by parts: its row and field.
    std::unique_ptr<TDbBlob> PartReader;
    int PartRow = -1;
    int PartField = -1;
    std::string PartError;  // why it could not be opened again
    std::unique_ptr<int> WholeReads = std::make_unique<int>(0);  // counted by const reads
    int PartReads = 0;

    TResultSetObserver NoObserver;
    TResultSetObserver* Observer = &NoObserver;
    // During a run on a worker: the observer to tell again afterwards, and
    // the count that arrived meanwhile (its generation and value).
    bool WorkerRun = false;
    TResultSetObserver* HeldObserver = nullptr;
    std::vector<std::pair<int, std::int64_t>> HeldCounts;
    // True while ReadAhead or ReadTailRows runs (on the worker).
    std::atomic<bool> WorkerReads{false};
    // Receives what the count worker hands to the event loop and the idle
    // timer; gone with the set, so that nothing queued reaches a set that is
    // gone.
    std::unique_ptr<QObject> Context;
    QTimer* IdleRelease = nullptr;
};
