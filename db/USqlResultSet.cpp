#include "db/USqlResultSet.h"
#include "db/USqlResultSetParts.h"
#include "db/USqlRecordCounter.h"
#include "db/USqlResultKey.h"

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

#include <sqlite3.h>  // the column-type constants only

#include <algorithm>
#include <limits>
#include <cmath>
#include <cstdio>
#include <cstring>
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

int StorageClassOfTypeName(std::string_view name)
{
    if (name == "integer")
        return SQLITE_INTEGER;
    if (name == "real")
        return SQLITE_FLOAT;
    if (name == "text")
        return SQLITE_TEXT;
    if (name == "blob")
        return SQLITE_BLOB;
    return SQLITE_NULL;
}

}  // namespace

std::string FormatNumber(double value, const std::string& format)
{
    const size_t point = format.find('.');
    const int decimals =
        point == std::string::npos ? 0 : static_cast<int>(std::count(format.begin() + point, format.end(), '#'));
    std::string text;
    if (decimals == 0) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.0f", std::round(value));
        text = buffer;
    } else {
        char buffer[512];
        std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
        text = buffer;
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (text == "-0")
        text = "0";
    return text;
}

TSqlResultSet::TSqlResultSet(TDbConnection* connection)
    : Connection(connection), Rows(std::make_unique<TSqlRowStore>()), Context(std::make_unique<QObject>())
{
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
    if (Loader)
        Loader->SetIdleReleaseMs(IdleReleaseMs);
}

bool TSqlResultSet::IsGone(int stored) const
{
    return stored >= 0 && stored < Rows->Count() && Rows->IsGone(stored);
}

std::string TSqlResultSet::KeyOf(const TRow& row) const
{
    std::string key;
    if (Key.RowidField >= 0)
        EncodeCell(key, row[static_cast<size_t>(Key.RowidField)], false);
    for (int field : Key.KeyFields)
        EncodeCell(key, row[static_cast<size_t>(field)], false);
    return key;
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
    CountFromWorker = false;
    FetchQuery.reset();
    Rows = std::make_unique<TSqlRowStore>();
    Fields.clear();
    Sql.clear();
    Active = false;
    Writes = false;
    Wrapped = false;
    WrappedSql.clear();
    FetchedAll = true;
    StatementRows = 0;
    ReadingHeld = false;
    FetchRestart = false;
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
        if (Writes || (CountedRecords < 0 && !Counter))
            FetchRows(-1);
        CurrentRow = Rows->Count() > 0 ? 0 : -1;
        // Run on a worker: the loader's timer and notices belong to the
        // set's own thread.
        if (Loader && QThread::currentThread() != Context->thread())
            Loader->MoveToThread(Context->thread());
    } catch (...) {
        Loader.reset();
        FetchQuery.reset();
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
    Key = FindResultKey(*Connection, origins);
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
    // objects asked only for their type, which SQLite answers without
    // loading them once the wrapper is flattened into the statement.
    std::string names, columns;
    for (size_t i = 0; i < Fields.size(); ++i) {
        std::string name = std::to_string(i);
        name.insert(name.begin(), 'c');
        if (i) {
            names += ',';
            columns += ", ";
        }
        names += name;
        columns += Fields[i].Lob ? "typeof(" + name + ")" : name;
    }
    auto wrapped = std::make_unique<TDbQuery>(Connection);
    const std::string sql = "WITH q(" + names + ") AS NOT MATERIALIZED (\n" + Sql + "\n) SELECT " + columns + " FROM q";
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

TSqlResultSet::TRow TSqlResultSet::ReadRow(TDbQuery& query, bool wrapped) const
{
    TRow row(Fields.size());
    for (size_t i = 0; i < Fields.size(); ++i) {
        const int column = static_cast<int>(i);
        TCell& cell = row[i];
        if (Fields[i].Lob) {
            cell.Class = wrapped ? StorageClassOfTypeName(query.GetText(column)) : query.GetStorageClass(column);
            continue;
        }
        cell.Class = query.GetStorageClass(column);
        switch (cell.Class) {
        case SQLITE_INTEGER:
            cell.Int = query.GetInt64(column);
            break;
        case SQLITE_FLOAT:
            cell.Real = query.GetDouble(column);
            break;
        case SQLITE_TEXT: {
            const std::string_view text = query.GetText(column);
            cell.Bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
            break;
        }
        case SQLITE_BLOB: {
            const TDbBlobView blob = query.GetBlob(column);
            cell.Bytes = QByteArray(static_cast<const char*>(blob.Data), static_cast<qsizetype>(blob.Size));
            break;
        }
        default:
            break;
        }
    }
    return row;
}

void TSqlResultSet::EncodeQueryRow(TDbQuery& query, bool wrapped, std::string& record) const
{
    // The cells go from the statement into the encoding, with no cell
    // objects between.
    record.clear();
    for (size_t i = 0; i < Fields.size(); ++i) {
        const int column = static_cast<int>(i);
        if (Fields[i].Lob) {
            const int storage =
                wrapped ? StorageClassOfTypeName(query.GetText(column)) : query.GetStorageClass(column);
            EncodeCellValue(record, storage, true, 0, 0, {});
            continue;
        }
        const int storage = query.GetStorageClass(column);
        std::int64_t integer = 0;
        double real = 0;
        std::string_view bytes;
        if (storage == SQLITE_INTEGER) {
            integer = query.GetInt64(column);
        } else if (storage == SQLITE_FLOAT) {
            real = query.GetDouble(column);
        } else if (storage == SQLITE_TEXT) {
            bytes = query.GetText(column);
        } else if (storage == SQLITE_BLOB) {
            const TDbBlobView blob = query.GetBlob(column);
            bytes = std::string_view(static_cast<const char*>(blob.Data), blob.Size);
        }
        EncodeCellValue(record, storage, false, integer, real, bytes);
    }
}

template <class TAdd, class TMore>
bool TSqlResultSet::StepFetch(TAdd add, TMore more)
{
    std::string record;
    for (; !FetchQuery->Eof(); FetchQuery->Next()) {
        if (!more())
            return false;
        ++StatementRows;
        if (!PostedKeys.empty()) {
            const auto posted = std::find(PostedKeys.begin(), PostedKeys.end(), KeyOf(ReadRow(*FetchQuery, Wrapped)));
            if (posted != PostedKeys.end()) {
                // Inserted through the grid, which shows it already.
                PostedKeys.erase(posted);
                continue;
            }
        }
        EncodeQueryRow(*FetchQuery, Wrapped, record);
        add(record);
    }
    return true;
}

bool TSqlResultSet::FetchRows(int count)
{
    if (FetchedAll || !FetchQuery)
        return false;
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
    }
    return Rows->Count() > before;
}

void TSqlResultSet::ReadAhead(TReadAhead& reading, const std::function<bool()>& stop)
{
    if (!Active || FetchedAll)
        return;
    try {
        if (FetchRestart && !RestartFetch(reading, stop))
            return;
        if (!FetchQuery) {
            reading.AtEnd = true;
            return;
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
        // A statement the stop ended inside a step runs again at the next
        // reading; any other error ends the reading.
        if (stop())
            reading.Stopped = reading.Interrupted = true;
        else
            reading.Error = e.what();
        reading.AtEnd = !reading.Stopped;
        FetchQuery.reset();
    }
    if (reading.AtEnd)
        FetchQuery.reset();  // ends the read and its lock
}

bool TSqlResultSet::RestartFetch(TReadAhead& reading, const std::function<bool()>& stop)
{
    auto query = std::make_unique<TDbQuery>(Connection);
    query->SetSql(Wrapped ? WrappedSql : Sql);
    query->Open();
    // Asked inside the new statement's snapshot: the rows it passes over
    // must be the rows read.
    if (RowsChanged || !Loader || !Loader->IsCurrent()) {
        reading.Restarted = reading.Outdated = reading.AtEnd = true;
        return false;
    }
    for (int row = 0; row < StatementRows && !query->Eof(); ++row) {
        if (stop()) {
            reading.Stopped = true;
            return false;
        }
        query->Next();
    }
    FetchQuery = std::move(query);
    reading.Restarted = true;
    return true;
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
    if (reading.Restarted)
        FetchRestart = false;
    if (reading.Interrupted)
        FetchRestart = true;
    ReadingHeld = false;
    if (reading.AtEnd) {
        FetchedAll = true;
        FetchRestart = false;
        StopCounter();
    }
    const int added = ShowFetched(before, storedBefore, QString::fromUtf8(reading.Error));
    if (reading.Outdated) {
        Observer->OnResultOutdated(
            "The database changed since the statement ran: the rows after the " + QString::number(GetFetchedCount()) +
            " read cannot be read. Refresh runs the statement again.");
    }
    return added;
}

int TSqlResultSet::GetFetchedCount() const
{
    return Rows->Count() - Rows->UnreadCount();
}

bool TSqlResultSet::PlanLastRows(TLastRows& last) const
{
    last = TLastRows();
    if (!Active || FetchedAll || !FetchQuery || !Wrapped || Writes || RowsChanged || !Connection ||
        State != TRecordState::Browse || CountedRecords < 0 || CountedRecords > std::numeric_limits<int>::max())
        return false;
    last.Total = static_cast<int>(CountedRecords);
    last.Stored = Rows->Count();
    last.CountFromWorker = CountFromWorker;
    return last.Total - last.Stored >= std::max(PositionalRows, TSqlRowLoader::Block);
}

bool TSqlResultSet::ReadTailRows(TLastRows& last)
{
    try {
        // A count made on another connection may come from another state of
        // a WAL database than the rows read here.
        if (last.CountFromWorker && SameText(FirstValue(Connection, "PRAGMA journal_mode"), "wal"))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    // Read while the fetch statement still holds its snapshot, so that the
    // positions and the count are those of the rows read so far; a count
    // from before rows were added or removed: read on instead.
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
    source.Encode = [this](TDbQuery& query, std::string& record) { EncodeQueryRow(query, true, record); };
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

TSqlResultSet::TRow TSqlResultSet::CachedRow(int row) const
{
    int stored = row;
    if (State == TRecordState::Insert) {
        if (row == InsertRow)
            return Buffer.Cells;
        if (row > InsertRow)
            --stored;
    }
    TRow cells(Fields.size());
    if (stored < 0 || stored >= Rows->Count())
        return cells;
    if (!Rows->IsRead(stored)) {
        if (Loader && Active)
            Loader->Read(stored);
        if (!Rows->IsRead(stored))
            return cells;
    }
    const std::string_view record = Rows->Get(stored);
    size_t at = 0;
    for (size_t i = 0; i < Fields.size() && at < record.size(); ++i) {
        TCell& cell = cells[i];
        const unsigned char tag = static_cast<unsigned char>(record[at++]);
        cell.Class = tag & 0x7f;
        if (tag & 0x80)
            continue;
        if (cell.Class == SQLITE_INTEGER) {
            std::memcpy(&cell.Int, record.data() + at, sizeof cell.Int);
            at += sizeof cell.Int;
        } else if (cell.Class == SQLITE_FLOAT) {
            std::memcpy(&cell.Real, record.data() + at, sizeof cell.Real);
            at += sizeof cell.Real;
        } else if (cell.Class == SQLITE_TEXT || cell.Class == SQLITE_BLOB) {
            std::uint32_t size;
            std::memcpy(&size, record.data() + at, sizeof size);
            at += sizeof size;
            cell.Bytes = QByteArray(record.data() + at, static_cast<qsizetype>(size));
            at += size;
        }
    }
    return cells;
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

QString TSqlResultSet::CellText(const TCell& cell, int field) const
{
    const TField& info = Fields[static_cast<size_t>(field)];
    if (IsButtonField(field)) {
        QString name = IsBytesFieldType(info.Kind) ? "BYTES" : IsTextLobFieldType(info.Kind) ? "MEMO" : "BLOB";
        return "(" + (cell.Class == SQLITE_NULL ? name.toLower() : name) + ")";
    }
    switch (cell.Class) {
    case SQLITE_INTEGER:
        return QString::number(cell.Int);
    case SQLITE_FLOAT:
        if (!info.DisplayFormat.empty())
            return ToQ(FormatNumber(cell.Real, info.DisplayFormat));
        return QString::number(cell.Real, 'g', QLocale::FloatingPointShortest);
    case SQLITE_TEXT:
        return QString::fromUtf8(cell.Bytes);
    case SQLITE_BLOB:
        return QString::fromLatin1(cell.Bytes.toHex(' '));
    default:
        return QString();
    }
}

QString TSqlResultSet::GetDisplayText(int row, int field) const
{
    if (row < 0 || row >= RowCount() || field < 0 || field >= GetFieldCount())
        return QString();
    const TRow cells = (State == TRecordState::Edit && row == CurrentRow) ? Buffer.Cells : CachedRow(row);
    return CellText(cells[static_cast<size_t>(field)], field);
}

QString TSqlResultSet::GetEditText(int row, int field) const
{
    if (row < 0 || row >= RowCount() || field < 0 || field >= GetFieldCount())
        return QString();
    const TRow cells = (State == TRecordState::Edit && row == CurrentRow) ? Buffer.Cells : CachedRow(row);
    const TCell& cell = cells[static_cast<size_t>(field)];
    if (cell.Class == SQLITE_FLOAT)
        return QString::number(cell.Real, 'g', QLocale::FloatingPointShortest);
    return CellText(cell, field);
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

bool TSqlResultSet::IsFieldReadOnly(int field) const
{
    return !CanModify() || field < 0 || field >= GetFieldCount() || !Fields[static_cast<size_t>(field)].Writable;
}

TSqlResultSet::TCell TSqlResultSet::CurrentCell(int field) const
{
    if (field < 0 || field >= GetFieldCount())
        throw std::runtime_error("no field number " + std::to_string(field));
    if (CurrentRow < 0)
        return TCell();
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
    const TCell cell = CurrentCell(field);
    const bool fromBuffer = State != TRecordState::Browse && (State == TRecordState::Insert || Buffer.Changed[static_cast<size_t>(field)]);
    // The row cache holds only the storage class of a large object (a
    // number in a large-object column included).
    if (cell.Class != SQLITE_NULL && Fields[static_cast<size_t>(field)].Lob && !fromBuffer)
        return ReadLob(CurrentRow, field);
    switch (cell.Class) {
    case SQLITE_NULL:
        return QByteArray();
    case SQLITE_INTEGER:
        return QByteArray::number(static_cast<qlonglong>(cell.Int));
    case SQLITE_FLOAT:
        return QByteArray::number(cell.Real, 'g', QLocale::FloatingPointShortest);
    default:
        if (Fields[static_cast<size_t>(field)].Lob && !fromBuffer)
            return ReadLob(CurrentRow, field);
        return cell.Bytes;
    }
}

std::string TSqlResultSet::QualifiedTable() const
{
    return Quote(Key.Db) + "." + Quote(Key.Table);
}

std::string TSqlResultSet::KeyWhere(int firstParam) const
{
    if (Key.RowidField >= 0)
        return Key.RowidName + " IS ?" + std::to_string(firstParam);
    std::string where;
    for (size_t i = 0; i < Key.KeyColumns.size(); ++i)
        where += (i ? " AND " : "") + Quote(Key.KeyColumns[i]) + " IS ?" + std::to_string(firstParam + static_cast<int>(i));
    return where;
}

void TSqlResultSet::BindCell(TDbQuery& query, int param, const TCell& cell, TFieldType) const
{
    switch (cell.Class) {
    case SQLITE_INTEGER:
        query.BindInt64(param, cell.Int);
        break;
    case SQLITE_FLOAT:
        query.BindDouble(param, cell.Real);
        break;
    case SQLITE_TEXT:
        query.BindText(param, std::string_view(cell.Bytes.constData(), static_cast<size_t>(cell.Bytes.size())));
        break;
    case SQLITE_BLOB:
        query.BindBlob(param, cell.Bytes.constData(), static_cast<size_t>(cell.Bytes.size()));
        break;
    default:
        query.BindNull(param);
        break;
    }
}

void TSqlResultSet::BindKey(TDbQuery& query, const TRow& row, int firstParam) const
{
    if (Key.RowidField >= 0) {
        BindCell(query, firstParam, row[static_cast<size_t>(Key.RowidField)], ftLargeint);
        return;
    }
    for (size_t i = 0; i < Key.KeyFields.size(); ++i)
        BindCell(query, firstParam + static_cast<int>(i), row[static_cast<size_t>(Key.KeyFields[i])], ftUnknown);
}

bool TSqlResultSet::IsSameRow(const TRow& cells) const
{
    // Only a bare rowid can pass to another row (VACUUM renumbers the rows
    // of a table without INTEGER PRIMARY KEY); a key of the table's own
    // stays with its row.
    if (Key.RowidField < 0 || Key.RowidName != "rowid")
        return true;
    std::string where = KeyWhere(1);
    std::vector<TCell> values;
    AppendReadValues(cells, 2, where, values);
    if (values.empty())
        return true;
    TDbQuery query(Connection);
    query.SetSql("SELECT 1 FROM " + QualifiedTable() + " WHERE " + where);
    BindKey(query, cells, 1);
    for (size_t i = 0; i < values.size(); ++i)
        BindCell(query, 2 + static_cast<int>(i), values[i], ftUnknown);
    query.Open();
    return !query.Eof();
}

bool TSqlResultSet::LobRowid(int row, int field, std::int64_t& rowid) const
{
    const TField& info = Fields[static_cast<size_t>(field)];
    if (!Connection || !info.Writable || info.OriginColumn.empty() || row < 0)
        return false;
    const TRow cells = CachedRow(row);
    if (Key.RowidField >= 0) {
        if (!IsSameRow(cells))
            return false;
        const TCell& cell = cells[static_cast<size_t>(Key.RowidField)];
        if (cell.Class != SQLITE_INTEGER)
            return false;
        rowid = cell.Int;
        return true;
    }
    if (Key.KeyFields.empty())
        return false;
    try {
        if (Key.TableRowid.empty())
            return false;  // a table WITHOUT ROWID
        TDbQuery query(Connection);
        query.SetSql("SELECT " + Key.TableRowid + " FROM " + QualifiedTable() + " WHERE " + KeyWhere(1));
        BindKey(query, cells, 1);
        query.Open();
        if (query.Eof() || query.GetStorageClass(0) != SQLITE_INTEGER)
            return false;
        rowid = query.GetInt64(0);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QByteArray TSqlResultSet::ReadLob(int row, int field) const
{
    if (!Connection)
        RaiseDataAccessError("not connected");
    ++*WholeReads;
    const TField& info = Fields[static_cast<size_t>(field)];
    std::int64_t rowid = 0;
    if (LobRowid(row, field, rowid)) {
        // Straight into the buffer handed out: SQLite's own copy of a value
        // on overflow pages would double the memory for a moment and stay
        // behind in the allocator's kept block.
        TDbBlob reader(Connection);
        try {
            reader.Open(Key.Db, Key.Table, info.OriginColumn, rowid);
        } catch (const std::exception&) {
            reader.Close();  // a NULL or a number: read by the query below
        }
        if (reader.IsOpen()) {
            QByteArray bytes(static_cast<qsizetype>(reader.Size()), Qt::Uninitialized);
            reader.Read(0, bytes.data(), bytes.size());
            return bytes;
        }
    }
    TDbQuery query(Connection);
    int column = 0;
    if (info.Writable && !info.OriginColumn.empty() && (Key.RowidField >= 0 || !Key.KeyFields.empty())) {
        const TRow cells = CachedRow(row);
        if (IsGone(row) || !IsSameRow(cells))
            throw std::runtime_error("The value of " + QuotedForMessage(info.Name) + " in " + RowText(row, cells) +
                                     " cannot be read: the row of " + QuotedForMessage(Key.Table) +
                                     " with its key holds other values than were read (its rowid went to another "
                                     "row, or another window or program changed it). Refresh runs the statement "
                                     "again.");
        query.SetSql("SELECT " + Quote(info.OriginColumn) + " FROM " + QualifiedTable() + " WHERE " + KeyWhere(1));
        BindKey(query, CachedRow(row), 1);
    } else {
        // No key: the row by its position in the result, handed out only
        // when the file is as it was when the rows were read and the row
        // there is the one the grid shows.
        query.SetSql("SELECT * FROM (\n" + Sql + "\n) LIMIT 1 OFFSET ?1");
        query.BindInt64(1, row);
        column = field;
        query.Open();
        const TRow shown = CachedRow(row);
        bool same = !query.Eof() && IsCurrent() && !RowsChanged && !IsGone(row);
        if (same) {
            const TRow found = ReadRow(query, false);
            for (size_t i = 0; i < Fields.size() && same; ++i) {
                const TCell& a = shown[i];
                const TCell& b = found[i];
                same = a.Class == b.Class &&
                       (Fields[i].Lob || (a.Int == b.Int && (a.Real == b.Real || (std::isnan(a.Real) && std::isnan(b.Real))) &&
                                          a.Bytes == b.Bytes));
            }
        }
        if (!same)
            throw std::runtime_error("The value of " + QuotedForMessage(info.Name) + " in row " +
                                     std::to_string(row + 1) +
                                     " cannot be read: the result has no key, and the database changed since the "
                                     "statement ran (the row at that place is another now). Refresh runs the "
                                     "statement again.");
    }
    if (!query.IsActive())
        query.Open();
    QByteArray bytes;
    if (!query.Eof() && !query.IsNull(column)) {
        if (query.GetStorageClass(column) == SQLITE_TEXT) {
            const std::string_view text = query.GetText(column);
            bytes = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        } else {
            const TDbBlobView blob = query.GetBlob(column);
            bytes = QByteArray(static_cast<const char*>(blob.Data), static_cast<qsizetype>(blob.Size));
        }
    }
    query.Close();
    return bytes;
}

qint64 TSqlResultSet::OpenValueParts(int field)
{
    if (field < 0 || field >= GetFieldCount() || CurrentRow < 0 || !Fields[static_cast<size_t>(field)].Lob)
        return -1;
    if (State == TRecordState::Insert || (State == TRecordState::Edit && Buffer.Changed[static_cast<size_t>(field)]))
        return -1;  // the value is the edit buffer's
    if (CurrentCell(field).Class == SQLITE_NULL)
        return -1;
    std::int64_t rowid = 0;
    if (!LobRowid(CurrentRow, field, rowid))
        return -1;
    if (!PartReader)
        PartReader = std::make_unique<TDbBlob>(Connection);
    try {
        PartReader->Open(Key.Db, Key.Table, Fields[static_cast<size_t>(field)].OriginColumn, rowid);
    } catch (const std::exception&) {
        PartReader->Close();
        PartRow = PartField = -1;
        return -1;
    }
    PartRow = CurrentRow;
    PartField = field;
    return PartReader->Size();
}

QByteArray TSqlResultSet::ReadValuePart(int field, qint64 offset, qint64 length)
{
    // A row written since (the reader has expired) or another value: open
    // it again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if ((!PartReader || !PartReader->IsOpen() || PartRow != CurrentRow || PartField != field) &&
            OpenValueParts(field) < 0)
            throw std::runtime_error("The value of field '" + GetFieldName(field) + "' cannot be read by parts.");
        const qint64 size = PartReader->Size();
        offset = std::clamp<qint64>(offset, 0, size);
        QByteArray bytes(static_cast<qsizetype>(std::clamp<qint64>(length, 0, size - offset)), Qt::Uninitialized);
        try {
            PartReader->Read(offset, bytes.data(), bytes.size());
            ++PartReads;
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

void TSqlResultSet::SetNumericDisplayFormats()
{
    for (TField& field : Fields) {
        const TDeclaredType declared = ParseDeclaredType(field.DeclaredType);
        // Without a declared size a float shows 15 digits and a decimal 4,
        // the usual defaults of such fields.
        const int precision = declared.ArgCount >= 1 ? declared.Precision : 15;
        const int size = declared.ArgCount >= 2 ? declared.Scale : 4;
        field.DisplayFormat = GetNumericDisplayFormat(field.Kind, precision, size);
    }
    if (RowCount() > 0 && GetFieldCount() > 0)
        Observer->OnCellsChanged(0, RowCount() - 1, 0, GetFieldCount() - 1);
}

std::string TSqlResultSet::GetDisplayFormat(int field) const
{
    return field >= 0 && field < GetFieldCount() ? Fields[static_cast<size_t>(field)].DisplayFormat : std::string();
}
