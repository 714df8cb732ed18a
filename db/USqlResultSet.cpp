#include "db/USqlResultSet.h"
#include "db/USqlResultSetParts.h"
#include "db/USqlRecordCounter.h"
#include "db/USqlResultKey.h"
#include "db/USqlRowGuard.h"

#include "core/UStringUtils.h"
#include "core/UTextConv.h"
#include "db/UDBUtils.h"
#include "platform/sqlite/UDbBlob.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbMemory.h"
#include "platform/sqlite/UDbQuery.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QThread>
#include <QTimer>

#include <sqlite3.h>  // the column-type constants only

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

using namespace SqlResultSetParts;
using namespace SqlRowEncoding;

namespace {

// The statement without blanks and one ";" at its end.
std::string StripStatementEnd(const std::string& sql)
{
    std::string text = TrimText(sql);
    if (!text.empty() && text.back() == ';')
        text.pop_back();
    return TrimText(text);
}

// The first value of a statement's first row ("" when there is none).
std::string FirstValue(TDbConnection* connection, const std::string& sql)
{
    TDbQuery query(connection);
    query.SetSql(sql);
    query.Open();
    return query.Eof() ? std::string() : query.GetString(0);
}

// Marks a reading of the worker's for the time it runs.
class TWorkerRead {
public:
    explicit TWorkerRead(std::atomic<bool>& flag) : Flag(flag) { Flag = true; }
    ~TWorkerRead() { Flag = false; }
    TWorkerRead(const TWorkerRead&) = delete;
    TWorkerRead& operator=(const TWorkerRead&) = delete;

private:
    std::atomic<bool>& Flag;
};

}  // namespace

TSqlResultSet::TSqlResultSet(TDbConnection* connection)
    : Connection(connection), Rows(std::make_unique<TSqlRowStore>()), Context(std::make_unique<QObject>())
{
    IdleRelease = new QTimer(Context.get());
    IdleRelease->setSingleShot(true);
    IdleRelease->setInterval(IdleReleaseMs);
    QObject::connect(IdleRelease, &QTimer::timeout, Context.get(), [this] { ReleaseReads(); });
    if (Connection)
        Connection->AddClient(this);
}

void TSqlResultSet::SetObserver(TResultSetObserver* observer)
{
    TResultSetObserver*& target = WorkerRun ? HeldObserver : Observer;
    target = observer ? observer : &NoObserver;
}

void TSqlResultSet::BeginWorkerRun()
{
    if (WorkerRun)
        return;
    HeldObserver = Observer;
    Observer = &NoObserver;
    WorkerRun = true;
}

void TSqlResultSet::EndWorkerRun()
{
    if (!WorkerRun)
        return;
    WorkerRun = false;
    Observer = HeldObserver ? HeldObserver : &NoObserver;
    HeldObserver = nullptr;
    for (const auto& [generation, count] : std::exchange(HeldCounts, {}))
        CountFinished(generation, count);
}

void TSqlResultSet::SetIdleReleaseMs(int milliseconds)
{
    IdleReleaseMs = std::max(0, milliseconds);
    IdleRelease->setInterval(IdleReleaseMs);
    if (Loader)
        Loader->SetIdleReleaseMs(IdleReleaseMs);
}

void TSqlResultSet::Touch() const
{
    // From the set's own thread; a read from another one is timed from the
    // event loop.
    QTimer* timer = IdleRelease;
    if (QThread::currentThread() == timer->thread())
        timer->start();
    else
        QMetaObject::invokeMethod(timer, [timer] { timer->start(); }, Qt::QueuedConnection);
}

void TSqlResultSet::ReleaseReads()
{
    // Not under the worker's reading, nor while the connection serves a
    // statement elsewhere: later.
    if (WorkerReads.load() || (Connection && Connection->IsBusy())) {
        Touch();
        return;
    }
    // The statement that reads on starts again where it stood when more
    // rows are wanted.
    FetchQuery.reset();
    PartReader.reset();  // opened again for the same value when read on
    if (Loader)
        Loader->Release();
}

bool TSqlResultSet::HoldsRead() const
{
    return (FetchQuery && FetchQuery->IsActive()) || (PartReader && PartReader->IsOpen()) ||
           (Loader && Loader->HoldsRead());
}

std::vector<bool> TSqlResultSet::LobFlags() const
{
    std::vector<bool> lob(Fields.size());
    for (size_t i = 0; i < Fields.size(); ++i)
        lob[i] = Fields[i].Lob;
    return lob;
}

int TSqlResultSet::StoredRow(int row) const
{
    if (State == TRecordState::Insert && row >= InsertRow)
        return row == InsertRow ? -1 : row - 1;
    return row;
}

bool TSqlResultSet::IsGone(int stored) const
{
    return stored >= 0 && stored < Rows->Count() && Rows->IsGone(stored);
}

TSqlResultSet::~TSqlResultSet()
{
    StopCounter();
    PartReader.reset();
    Loader.reset();
    FetchQuery.reset();
    if (Connection)
        Connection->RemoveClient(this);
}

void TSqlResultSet::ReleaseStatements()
{
    // The worker's reading would stand in the way of a drop.
    StopCounter();
    // The query is told by the connection itself; it must not be destroyed
    // while the connection walks its clients.
    if (FetchQuery)
        FetchQuery->Unprepare();
    FetchedAll = true;
}

void TSqlResultSet::ConnectionDestroyed()
{
    Connection = nullptr;
    FetchedAll = true;
    // Places not read stay empty; nothing reaches the connection any more.
    Loader.reset();
    if (Guard)
        Guard->SetConnection(nullptr);
}

void TSqlResultSet::Close()
{
    Observer->OnBeginReset();
    StopCounter();
    PartReader.reset();
    PartRow = PartField = -1;
    Loader.reset();
    RowsChanged = false;
    PostedKeys.clear();
    FetchPosition = 0;
    HasLastFetchedRowid = false;
    OwnMoves = OwnInserts = 0;
    CountFromWorker = false;
    FetchQuery.reset();
    Guard.reset();
    Rows = std::make_unique<TSqlRowStore>();
    Fields.clear();
    Sql.clear();
    Active = false;
    Writes = false;
    Wrapped = false;
    WrappedSql.clear();
    FetchedAll = true;
    ReadingHeld = false;
    CountedRecords = -1;
    Key = TSqlResultKey();
    State = TRecordState::Browse;
    Buffer = TEditBuffer();
    InsertRow = -1;
    CurrentRow = -1;
    Observer->OnEndReset();
    Observer->OnStateChanged();
    Notify();
}

void TSqlResultSet::Open(const std::string& sql)
{
    Close();
    if (!Connection)
        RaiseDataAccessError("the data set has no connection");
    Observer->OnBeginReset();
    try {
        Sql = StripStatementEnd(sql);
        auto raw = std::make_unique<TDbQuery>(Connection);
        raw->SetSql(Sql);
        raw->Prepare();
        Writes = !raw->IsReadOnly();
        // A column without a declared type takes its kind from the first
        // row; otherwise the statement is not run here (the fetch runs it).
        bool needRow = Writes;
        for (int i = 0; i < raw->GetFieldCount() && !needRow; ++i)
            needRow = raw->GetDeclaredType(i).empty();
        if (needRow)
            raw->Open();
        AnalyseFields(*raw);
        if (Writes)
            Key.ReadOnlyReason = "the statement changes data";
        else
            FindKey();
        std::vector<TSqlRowGuard::TColumn> columns;
        for (const TField& field : Fields)
            columns.push_back({field.Name, field.Writable ? field.OriginColumn : std::string(), field.Lob});
        Guard = std::make_unique<TSqlRowGuard>(Connection, Sql, Key, std::move(columns),
                                               [this] { return Loader && Loader->RowidsHold(); });
        FetchQuery = std::move(raw);
        Wrapped = false;
        FetchedAll = false;
        if (!Writes) {
            OpenFetchQuery();
            if (!FetchQuery->IsActive())
                FetchQuery->Open();
            MakeLoader();
            // Inside the fetch statement's snapshot: the state its rows and
            // the count come from.
            Loader->TakeBaseline();
            StartCount();
        }
        Active = true;
        FetchRows(BlockSize);
        // A statement that writes, or that cannot be read on from where it
        // stood, is read whole now; so is one whose count failed.
        if (Writes || !Wrapped || (CountedRecords < 0 && !Counter))
            FetchRows(-1);
        CurrentRow = Rows->Count() > 0 ? 0 : -1;
        // Run on a worker: the loader's timer and notices belong to the
        // set's own thread.
        if (Loader && QThread::currentThread() != Context->thread())
            Loader->MoveToThread(Context->thread());
    } catch (...) {
        Loader.reset();
        FetchQuery.reset();
        Guard.reset();
        Rows = std::make_unique<TSqlRowStore>();
        Fields.clear();
        Active = false;
        FetchedAll = true;
        Observer->OnEndReset();
        throw;
    }
    Observer->OnEndReset();
    Notify();
}

void TSqlResultSet::StartCount()
{
    const std::string sql = "SELECT count(*) FROM (\n" + Sql + "\n)";
    CountedRecords = -1;
    // A short try on the connection: a cached or small table is counted at
    // once. The try counts with count(1), which runs row by row so that the
    // progress handler can end it when the budget is spent (count(*) of a
    // table is one step of SQLite's that nothing interrupts but
    // sqlite3_interrupt, and that would hit the other statements of the
    // connection as well).
    const bool wait = Connection->InTransaction();
    sqlite3* db = Connection->GetHandle();
    struct TDeadline {
        QElapsedTimer Started;
        int Budget;
    } deadline{QElapsedTimer(), CountBudgetMs};
    deadline.Started.start();
    if (!wait)
        TDbConnection::SetProgressHandler(
            db, 1000,
            [](void* data) {
                auto* d = static_cast<TDeadline*>(data);
                return d->Budget <= 0 || d->Started.hasExpired(d->Budget) ? 1 : 0;
            },
            &deadline);
    bool interrupted = false;
    try {
        TDbQuery count(Connection);
        count.SetSql("SELECT count(1) FROM (\n" + Sql + "\n)");
        count.Open();
        CountedRecords = count.GetInt64(0);
    } catch (const std::exception&) {
        interrupted = !wait && (CountBudgetMs <= 0 || deadline.Started.hasExpired(CountBudgetMs));
    }
    if (!wait)
        TDbConnection::SetProgressHandler(db, 0, nullptr, nullptr);
    if (interrupted && !Connection->GetDatabase().empty() && Connection->GetDatabase() != ":memory:")
        StartCounter(sql);
}

void TSqlResultSet::StartCounter(const std::string& sql)
{
    const int generation = ++CountGeneration;
    Counter = std::make_unique<TSqlRecordCounter>(
        *Connection, sql, Context.get(), [this, generation](std::int64_t count) { CountFinished(generation, count); });
}

void TSqlResultSet::StopCounter()
{
    Counter.reset();
}

void TSqlResultSet::RestartCounter()
{
    // The worker's snapshot may come before or after a change of ours: the
    // count starts again after it.
    if (Counter && Connection) {
        Counter.reset();
        StartCounter("SELECT count(*) FROM (\n" + Sql + "\n)");
    }
}

void TSqlResultSet::CountFinished(int generation, std::int64_t count)
{
    if (WorkerRun) {
        HeldCounts.emplace_back(generation, count);
        return;
    }
    if (generation != CountGeneration || !Counter)
        return;
    Counter.reset();
    if (FetchedAll)
        return;  // the rows themselves are counted
    CountedRecords = count;
    CountFromWorker = true;
    Observer->OnRecordCountKnown();
}

void TSqlResultSet::AnalyseFields(TDbQuery& query)
{
    const int count = query.GetFieldCount();
    Fields.assign(static_cast<size_t>(count), TField());
    for (int i = 0; i < count; ++i) {
        TField& field = Fields[static_cast<size_t>(i)];
        field.Name = query.GetFieldName(i);
        field.Kind = query.GetFieldType(i);
        field.DeclaredType = query.GetDeclaredType(i);
        field.OriginDb = query.GetOriginDatabase(i);
        field.OriginTable = query.GetOriginTable(i);
        field.OriginColumn = query.GetOriginColumn(i);
        field.Lob = IsLobFieldType(field.Kind);
    }
}

void TSqlResultSet::FindKey()
{
    std::vector<TSqlResultOrigin> origins;
    for (const TField& field : Fields)
        origins.push_back({field.OriginDb, field.OriginTable, field.OriginColumn});
    Key = FindResultKey(*Connection, Sql, origins);
    if (!Key.ReadOnlyReason.empty())
        return;
    for (size_t i = 0; i < Fields.size(); ++i)
        Fields[i].Writable = Key.IsFromTable(origins[i]);
    // The key's cells are kept, whatever their type.
    if (Key.RowidField >= 0)
        Fields[static_cast<size_t>(Key.RowidField)].Lob = false;
    for (int field : Key.KeyFields)
        Fields[static_cast<size_t>(field)].Lob = false;
}

void TSqlResultSet::OpenFetchQuery()
{
    // Columns renamed c0, c1, ... so that equal names do not clash; large
    // objects asked only for their type and size (and the bytes of a small
    // one), which SQLite answers without loading a large one once the
    // wrapper is flattened into the statement.
    std::string names;
    std::vector<std::string> columns;
    for (size_t i = 0; i < Fields.size(); ++i) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'c');
        names += (i ? "," : "") + name;
        columns.push_back(name);
    }
    auto wrapped = std::make_unique<TDbQuery>(Connection);
    const std::string sql =
        "WITH q(" + names + ") AS NOT MATERIALIZED (\n" + Sql + "\n) SELECT " + CellColumns(columns, LobFlags()) + " FROM q";
    try {
        wrapped->SetSql(sql);
        wrapped->Open();
    } catch (const std::exception&) {
        return;  // not a plain query: its own rows are read
    }
    FetchQuery = std::move(wrapped);
    Wrapped = true;
    WrappedSql = sql;
}

template <class TAdd, class TMore>
bool TSqlResultSet::StepFetch(TAdd add, TMore more)
{
    std::string record;
    const std::vector<bool> lob = LobFlags();
    for (; !FetchQuery->Eof(); FetchQuery->Next()) {
        if (!more())
            return false;
        ++FetchPosition;
        // Also of a row passed over: a statement started again after the
        // rowid gives the rows after it.
        if (Key.RowidField >= 0) {
            HasLastFetchedRowid = FetchQuery->GetStorageClass(Key.RowidField) == SQLITE_INTEGER;
            if (HasLastFetchedRowid)
                LastFetchedRowid = FetchQuery->GetInt64(Key.RowidField);
        }
        if (!PostedKeys.empty()) {
            const auto posted =
                std::find(PostedKeys.begin(), PostedKeys.end(), Guard->KeyOf(ReadCells(*FetchQuery, lob, Wrapped)));
            if (posted != PostedKeys.end()) {
                // In the grid already (inserted or written through it).
                PostedKeys.erase(posted);
                continue;
            }
        }
        EncodeCells(*FetchQuery, lob, Wrapped, record);
        add(record);
    }
    return true;
}

bool TSqlResultSet::FetchRows(int count)
{
    if (FetchedAll)
        return false;
    if (!FetchQuery) {
        const TResume resume = ResumeFetch();
        if (resume == TResume::Later)
            return false;  // read on after the statement running elsewhere
        if (resume != TResume::Resumed) {
            FetchedAll = true;
            if (resume == TResume::Outdated)
                Loader->TellOutdated(RowsAfterNotShownText());
            return false;
        }
    }
    const int before = Rows->Count();
    bool end = false;
    try {
        end = StepFetch([this](const std::string& record) { Rows->Append(record); },
                        [&count] { return count < 0 || count-- > 0; });
    } catch (...) {
        FetchedAll = true;
        FetchQuery.reset();
        throw;
    }
    if (end) {
        FetchedAll = true;
        FetchQuery.reset();  // ends the read and its lock
    } else {
        Touch();
    }
    return Rows->Count() > before;
}

TSqlResultSet::TResume TSqlResultSet::ResumeFetch()
{
    if (!Connection || !Connection->IsConnected() || !Wrapped || !Loader)
        return TResume::Ended;
    if (Connection->IsBusy())
        return TResume::Later;
    // A plain scan by rowid goes on after the last rowid read; any other
    // statement from its position, less the rows the set's own writes may
    // have moved back, leaving out the rows the grid holds.
    const bool byRowid = HasLastFetchedRowid && Loader->IsKeyOrdered();
    const int offset = byRowid ? FetchPosition : std::max(0, FetchPosition - OwnMoves);
    auto query = std::make_unique<TDbQuery>(Connection);
    query->SetSql(byRowid ? Loader->AfterRowidSql() : WrappedSql + "\nLIMIT -1 OFFSET ?1");
    query->BindInt64(1, byRowid ? LastFetchedRowid : offset);
    query->Open();
    // Inside the new read's snapshot: rowids hold unless the table was
    // rebuilt; positions only while the file is as it was.
    if (!(byRowid ? Loader->RowidsHold() : Loader->IsCurrent()))
        return TResume::Outdated;
    if (!byRowid && OwnMoves + OwnInserts > 0) {
        const int again = FetchPosition - offset + OwnInserts;
        for (int stored = Rows->Count() - 1; stored >= 0 && stored >= Rows->Count() - again; --stored) {
            const std::string key = Guard->KeyOf(DecodeRow(Rows->Get(stored), Fields.size()));
            if (!key.empty())
                PostedKeys.push_back(key);
        }
    }
    FetchPosition = offset;
    OwnMoves = OwnInserts = 0;
    FetchQuery = std::move(query);
    return TResume::Resumed;
}

QString TSqlResultSet::RowsAfterNotShownText() const
{
    return "The database changed since the statement ran: rows after the " + QString::number(GetFetchedCount()) +
           " read are not shown. Refresh runs the statement again.";
}

void TSqlResultSet::ReadAhead(TReadAhead& reading, const std::function<bool()>& stop)
{
    if (!Active || FetchedAll)
        return;
    const TWorkerRead read(WorkerReads);
    try {
        if (!FetchQuery) {
            // Let go after an idle time, or ended by a stop inside a step.
            // The set's thread adds no rows until this reading gives some,
            // so the rows the grid holds stand still meanwhile.
            switch (ResumeFetch()) {
            case TResume::Resumed:
                break;
            case TResume::Later:
                return;
            case TResume::Ended:
                reading.AtEnd = true;
                return;
            case TResume::Outdated:
                // A stop that ended the check itself says nothing of the
                // file: the next reading asks again.
                if (stop())
                    reading.Stopped = reading.Interrupted = true;
                else
                    reading.Outdated = reading.AtEnd = true;
                return;
            }
        }
        reading.AtEnd = StepFetch(
            [&reading](const std::string& record) {
                const std::lock_guard<std::mutex> lock(reading.Lock);
                reading.Rows.Append(record);
            },
            [&] {
                reading.Stopped = stop();
                return !reading.Stopped;
            });
    } catch (const std::exception& e) {
        // A statement the stop ended inside a step starts again after the
        // rows it gave at the next reading; any other error ends the
        // reading.
        if (stop())
            reading.Stopped = reading.Interrupted = true;
        else
            reading.Error = e.what();
        reading.AtEnd = !reading.Stopped;
        FetchQuery.reset();
    }
    if (reading.AtEnd)
        FetchQuery.reset();  // ends the read and its lock
    else if (FetchQuery)
        Touch();  // let go when the grid waits after a stop
}

int TSqlResultSet::TakeReadAhead(TReadAhead& reading, bool ended)
{
    TSqlRowStore taken;
    {
        const std::lock_guard<std::mutex> lock(reading.Lock);
        std::swap(taken, reading.Rows);
    }
    const int before = RowCount();
    const int storedBefore = Rows->Count();
    for (int row = 0; row < taken.Count(); ++row)
        Rows->Append(taken.Get(row));
    if (!ended)
        return ShowFetched(before, storedBefore, QString());
    ReadingHeld = false;
    if (reading.AtEnd) {
        FetchedAll = true;
        StopCounter();
    }
    const int added = ShowFetched(before, storedBefore, QString::fromUtf8(reading.Error));
    // At once, so that the window's status after the reading is this.
    if (reading.Outdated)
        Observer->OnResultOutdated(RowsAfterNotShownText());
    return added;
}

int TSqlResultSet::GetFetchedCount() const
{
    return Rows->Count() - Rows->UnreadCount();
}

bool TSqlResultSet::PlanLastRows(TLastRows& last) const
{
    last = TLastRows();
    if (!Active || FetchedAll || !Wrapped || Writes || RowsChanged || !Connection || State != TRecordState::Browse ||
        CountedRecords < 0 || CountedRecords > std::numeric_limits<int>::max())
        return false;
    last.Total = static_cast<int>(CountedRecords);
    last.Stored = Rows->Count();
    last.CountFromWorker = CountFromWorker;
    return last.Total - last.Stored >= std::max(PositionalRows, TSqlRowLoader::Block) && FetchPosition == last.Stored;
}

bool TSqlResultSet::ReadTailRows(TLastRows& last)
{
    const TWorkerRead read(WorkerReads);
    try {
        // A count made on another connection may come from another state of
        // a WAL database than the rows read here.
        if (last.CountFromWorker && SameText(FirstValue(Connection, "PRAGMA journal_mode"), "wal"))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // The positions and the count are those of the rows read so far while
    // the file is as it was when the statement ran (the tail read asks that
    // inside its own snapshot); a count from before rows were added or
    // removed: read on instead.
    if (!Loader || !Loader->ReadTail(last.Total, last.Tail))
        return false;
    FetchQuery.reset();  // ends the read and its lock (here, on the worker)
    return true;
}

void TSqlResultSet::TakeLastRows(TLastRows& last)
{
    const int first = last.Total - TSqlRowLoader::Block;
    Observer->OnBeginInsertRows(last.Stored, last.Total - 1);
    Rows->AppendUnread(first - last.Stored);
    for (const std::string& record : last.Tail)
        Rows->Append(record);
    last.Tail.clear();
    FetchedAll = true;
    ReadingHeld = false;
    StopCounter();
    Observer->OnEndInsertRows();
    Observer->OnRecordCountChanged();
}

bool TSqlResultSet::ReadLastRows()
{
    TLastRows last;
    if (!PlanLastRows(last) || !ReadTailRows(last))
        return false;
    TakeLastRows(last);
    return true;
}

bool TSqlResultSet::IsKeyOrdered() const
{
    return Loader && Loader->IsKeyOrdered();
}

void TSqlResultSet::MakeLoader()
{
    TSqlRowLoader::TSource source;
    source.Connection = Connection;
    source.Sql = Sql;
    source.WrappedSql = Wrapped ? WrappedSql : std::string();
    source.RowidField = Key.RowidField;
    source.Encode = [this, lob = LobFlags()](TDbQuery& query, std::string& record) {
        EncodeCells(query, lob, true, record);
    };
    source.Outdated = [this](const QString& message) {
        Observer->OnResultOutdated(message);
        if (RowCount() > 0 && GetFieldCount() > 0)
            Observer->OnCellsChanged(0, RowCount() - 1, 0, GetFieldCount() - 1);
    };
    source.Failed = [this](const QString& message) { Observer->OnFetchFailed(message); };
    Loader = std::make_unique<TSqlRowLoader>(std::move(source), *Rows);
    Loader->SetIdleReleaseMs(IdleReleaseMs);
}

void TSqlResultSet::ReadAllUnread()
{
    if (Loader && Active)
        Loader->ReadAll();
}

void TSqlResultSet::FetchAll()
{
    while (CanFetchMore())
        FetchMore();
}

void TSqlResultSet::FetchMore()
{
    if (!CanFetchMore())
        return;
    const int before = RowCount();
    const int storedBefore = Rows->Count();
    // Blocks grow with the rows read, so that a long scroll inserts rows into
    // the view a few hundred times, not thousands.
    const int block = std::max(BlockSize, std::min(storedBefore / 4, 16384));
    QString error;
    try {
        FetchRows(block);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    ShowFetched(before, storedBefore, error);
}

int TSqlResultSet::ShowFetched(int before, int storedBefore, const QString& error)
{
    const int added = Rows->Count() - storedBefore;
    if (added > 0) {
        Observer->OnBeginInsertRows(before, before + added - 1);
        Observer->OnEndInsertRows();
    }
    if (!error.isEmpty())
        Observer->OnFetchFailed(error);
    return added;
}

TSqlRow TSqlResultSet::CachedRow(int row) const
{
    if (State == TRecordState::Insert && row == InsertRow)
        return Buffer.Cells;
    const int stored = StoredRow(row);
    if (stored < 0 || stored >= Rows->Count())
        return TSqlRow(Fields.size());
    if (!Rows->IsRead(stored)) {
        if (Loader && Active)
            Loader->Read(stored);
        if (!Rows->IsRead(stored))
            return TSqlRow(Fields.size());
    }
    return DecodeRow(Rows->Get(stored), Fields.size());
}

// ---- rows as shown -----------------------------------------------------------

int TSqlResultSet::RowCount() const
{
    return Rows->Count() + (State == TRecordState::Insert ? 1 : 0);
}

bool TSqlResultSet::IsButtonField(int field) const
{
    if (field < 0 || field >= GetFieldCount())
        return false;
    const TFieldType kind = Fields[static_cast<size_t>(field)].Kind;
    return IsLobFieldType(kind) || IsBytesFieldType(kind);
}

bool TSqlResultSet::IsNumericField(int field) const
{
    if (field < 0 || field >= GetFieldCount())
        return false;
    const TFieldType kind = Fields[static_cast<size_t>(field)].Kind;
    return IsIntegerKind(kind) || IsRealKind(kind);
}

TSqlCell TSqlResultSet::GetCell(int row, int field) const
{
    if (row < 0 || row >= RowCount() || field < 0 || field >= GetFieldCount())
        return TSqlCell();
    const TSqlRow cells = (State == TRecordState::Edit && row == CurrentRow) ? Buffer.Cells : CachedRow(row);
    return cells[static_cast<size_t>(field)];
}

// ---- cursor ---------------------------------------------------------------

int TSqlResultSet::GetRecordCount() const
{
    if (!Active)
        return 0;
    if (FetchedAll)
        return Rows->Count();
    return CountedRecords < 0 ? -1 : static_cast<int>(CountedRecords);
}

bool TSqlResultSet::MoveTo(int row)
{
    if (!Active || row < 0)
        return false;
    if (row == CurrentRow)
        return true;
    if (State != TRecordState::Browse)
        return false;
    while (row >= RowCount() && CanFetchMore())
        FetchMore();
    if (row >= RowCount())
        return false;
    const int old = CurrentRow;
    CurrentRow = row;
    if (old >= 0)
        Observer->OnRowMarkChanged(old);
    Observer->OnRowMarkChanged(row);
    Notify();
    return true;
}

int TSqlResultSet::FindField(const std::string& name) const
{
    for (size_t i = 0; i < Fields.size(); ++i)
        if (SameText(Fields[i].Name, name))
            return static_cast<int>(i);
    return -1;
}

std::string TSqlResultSet::GetFieldName(int field) const
{
    return field >= 0 && field < GetFieldCount() ? Fields[static_cast<size_t>(field)].Name : std::string();
}

TFieldType TSqlResultSet::GetFieldKind(int field) const
{
    return field >= 0 && field < GetFieldCount() ? Fields[static_cast<size_t>(field)].Kind : ftUnknown;
}

std::string TSqlResultSet::GetDeclaredType(int field) const
{
    return field >= 0 && field < GetFieldCount() ? Fields[static_cast<size_t>(field)].DeclaredType : std::string();
}

bool TSqlResultSet::IsFieldReadOnly(int field) const
{
    return !CanModify() || field < 0 || field >= GetFieldCount() || !Fields[static_cast<size_t>(field)].Writable;
}

TSqlCell TSqlResultSet::CurrentCell(int field) const
{
    if (field < 0 || field >= GetFieldCount())
        throw std::runtime_error("no field number " + std::to_string(field));
    if (CurrentRow < 0)
        return TSqlCell();
    if (State != TRecordState::Browse)
        return Buffer.Cells[static_cast<size_t>(field)];
    return CachedRow(CurrentRow)[static_cast<size_t>(field)];
}

bool TSqlResultSet::IsNull(int field) const
{
    return CurrentCell(field).Class == SQLITE_NULL;
}

QByteArray TSqlResultSet::GetValue(int field) const
{
    const TSqlCell cell = CurrentCell(field);
    const bool fromBuffer =
        State != TRecordState::Browse && (State == TRecordState::Insert || Buffer.Changed[static_cast<size_t>(field)]);
    switch (cell.Class) {
    case SQLITE_NULL:
        return QByteArray();
    case SQLITE_INTEGER:
        return QByteArray::number(static_cast<qlonglong>(cell.Int));
    case SQLITE_FLOAT:
        return QByteArray::number(cell.Real, 'g', QLocale::FloatingPointShortest);
    default:
        // The row cache holds no bytes of a large object.
        if (Fields[static_cast<size_t>(field)].Lob && !fromBuffer)
            return ReadLob(CurrentRow, field);
        return cell.Bytes;
    }
}

QByteArray TSqlResultSet::ReadLob(int row, int field) const
{
    if (!Connection)
        RaiseDataAccessError("not connected");
    ++*WholeReads;
    const int stored = StoredRow(row);
    if (IsGone(stored))
        throw std::runtime_error("The value of " + QuotedForMessage(Fields[static_cast<size_t>(field)].Name) +
                                 " in row " + std::to_string(row + 1) +
                                 " cannot be read: the row was not read before the database changed. Refresh runs "
                                 "the statement again.");
    TSqlRow cells = CachedRow(row);
    TSqlCell value = Guard->ReadValue(row, cells, field, [this] { return PositionsHold(); });
    QByteArray bytes = value.Bytes;
    // What the row shows of it from now on: the value read.
    value.Bytes = QByteArray();
    cells[static_cast<size_t>(field)] = value;
    Rows->Replace(stored, EncodeRow(LobFlags(), cells));
    return bytes;
}

qint64 TSqlResultSet::OpenValueParts(int field)
{
    if (field < 0 || field >= GetFieldCount() || CurrentRow < 0 || !Fields[static_cast<size_t>(field)].Lob || !Connection)
        return -1;
    if (State == TRecordState::Insert || (State == TRecordState::Edit && Buffer.Changed[static_cast<size_t>(field)]))
        return -1;  // the value is the edit buffer's
    const int stored = StoredRow(CurrentRow);
    if (IsGone(stored) || CurrentCell(field).Class == SQLITE_NULL)
        return -1;
    if (!PartReader)
        PartReader = std::make_unique<TDbBlob>(Connection);
    TSqlRow cells = CachedRow(CurrentRow);
    // Opened again for the same value (after an idle time or a write):
    // only while it is the value shown.
    const bool again = PartRow == CurrentRow && PartField == field;
    TSqlCell value;
    bool open = false;
    PartError.clear();
    try {
        open = Guard->OpenParts(*PartReader, CurrentRow, cells, field, again, value);
    } catch (const std::exception& e) {
        PartError = e.what();  // GetValue says so too
    }
    if (!open) {
        PartReader->Close();
        PartRow = PartField = -1;
        return -1;
    }
    if (!again) {
        cells[static_cast<size_t>(field)] = value;
        Rows->Replace(stored, EncodeRow(LobFlags(), cells));
    }
    PartRow = CurrentRow;
    PartField = field;
    Touch();
    return PartReader->Size();
}

QByteArray TSqlResultSet::ReadValuePart(int field, qint64 offset, qint64 length)
{
    // A row written since (the reader has expired), a reader let go after
    // an idle time, or another value: open it again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if ((!PartReader || !PartReader->IsOpen() || PartRow != CurrentRow || PartField != field) &&
            OpenValueParts(field) < 0)
            throw std::runtime_error(!PartError.empty() ? PartError
                                                        : "The value of field '" + GetFieldName(field) +
                                                              "' cannot be read by parts.");
        const qint64 size = PartReader->Size();
        offset = std::clamp<qint64>(offset, 0, size);
        QByteArray bytes(static_cast<qsizetype>(std::clamp<qint64>(length, 0, size - offset)), Qt::Uninitialized);
        try {
            PartReader->Read(offset, bytes.data(), bytes.size());
            ++PartReads;
            Touch();
            return bytes;
        } catch (const std::exception&) {
            PartReader->Close();
            if (attempt > 0)
                throw;
        }
    }
    return QByteArray();
}

void TSqlResultSet::ReleaseValues()
{
    PartReader.reset();
    PartRow = PartField = -1;
    GiveBackFreedMemory(Connection ? Connection->GetHandle() : nullptr);
}
