#include "db/USqlRowLoader.h"

#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/USqlText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

TSqlRowLoader::TSqlRowLoader(TSource source, TSqlRowStore& rows) : Source(std::move(source)), Rows(rows)
{
    IdleRelease = new QTimer(&Context);
    IdleRelease->setSingleShot(true);
    IdleRelease->setInterval(1000);
    QObject::connect(IdleRelease, &QTimer::timeout, &Context, [this] {
        // Not while the connection serves a statement elsewhere: later.
        if (PositionQuery && Source.Connection && Source.Connection->IsBusy()) {
            IdleRelease->start();
            return;
        }
        PositionQuery.reset();
    });
}

TSqlRowLoader::~TSqlRowLoader() = default;

TSqlRowLoader::TFingerprint TSqlRowLoader::ReadFingerprint() const
{
    TFingerprint print;
    TDbConnection* connection = Source.Connection;
    if (!connection || !connection->IsConnected())
        return print;
    // The version of the main database file and of every attached one.
    std::vector<std::string> names;
    {
        TDbQuery list(connection);
        list.SetSql("SELECT name FROM pragma_database_list");
        for (list.Open(); !list.Eof(); list.Next())
            names.push_back(list.GetString(0));
    }
    print.Version = 0;
    print.Schema = 0;
    for (const std::string& name : names) {
        if (name == "temp")
            continue;
        TDbQuery version(connection);
        version.SetSql("PRAGMA " + QuoteIdentifier(name) + ".data_version");
        version.Open();
        print.Version = print.Version * 1000003 + version.GetInt64(0);
        // A VACUUM through this connection moves neither the data version
        // nor the count of changed rows.
        TDbQuery schema(connection);
        schema.SetSql("PRAGMA " + QuoteIdentifier(name) + ".schema_version");
        schema.Open();
        print.Schema = print.Schema * 1000003 + schema.GetInt64(0);
    }
    print.Changes = connection->GetTotalChanges();
    return print;
}

void TSqlRowLoader::TakeBaseline()
{
    Baseline = ReadFingerprint();
}

bool TSqlRowLoader::IsCurrent() const
{
    try {
        return Baseline.Version >= 0 && ReadFingerprint() == Baseline;
    } catch (const std::exception&) {
        return false;
    }
}

bool TSqlRowLoader::RowidsHold() const
{
    try {
        return Baseline.Schema >= 0 && ReadFingerprint().Schema == Baseline.Schema;
    } catch (const std::exception&) {
        return false;
    }
}

void TSqlRowLoader::CountOwnChanges(std::int64_t changes)
{
    if (Baseline.Changes >= 0)
        Baseline.Changes += changes;
}

void TSqlRowLoader::MarkGone(int begin, int end)
{
    // Rows the result no longer has (or could not give): shown empty, not
    // asked for again.
    for (int row = begin; row < end; ++row)
        if (!Rows.IsRead(row))
            Rows.Replace(row, std::string());
}

void TSqlRowLoader::MarkOutdated()
{
    MarkGone(0, Rows.Count());
    PositionQuery.reset();
    TellOutdated("The database changed since the statement ran: rows not read yet are shown empty. Refresh runs the "
                 "statement again.");
}

void TSqlRowLoader::TellOutdated(const QString& message)
{
    if (Outdated)
        return;
    Outdated = true;
    // Told after the paint that found it.
    QMetaObject::invokeMethod(
        &Context,
        [this, message] {
            if (Source.Outdated)
                Source.Outdated(message);
        },
        Qt::QueuedConnection);
}

bool TSqlRowLoader::IsKeyOrdered()
{
    if (KeyOrder >= 0)
        return KeyOrder == 1;
    KeyOrder = 0;
    if (Source.RowidField < 0 || Source.WrappedSql.empty() || !Source.Connection)
        return false;
    try {
        // A plain scan of one table, and nothing else, gives the rows by
        // rising rowid (unless the connection is told to reverse them).
        TDbQuery plan(Source.Connection);
        plan.SetSql("EXPLAIN QUERY PLAN " + Source.Sql);
        int steps = 0;
        std::string detail;
        for (plan.Open(); !plan.Eof(); plan.Next()) {
            ++steps;
            detail = plan.GetString(3);
        }
        const bool scan = steps == 1 && detail.rfind("SCAN ", 0) == 0 && detail.find(' ', 5) == std::string::npos;
        // The plan does not tell the direction of the scan (ORDER BY rowid
        // DESC, also inside a view or a subquery, is one backward SCAN):
        // the program does. A forward scan rewinds and steps on; a backward
        // one starts at the last row and steps back.
        bool forward = false;
        if (scan) {
            TDbQuery program(Source.Connection);
            program.SetSql("EXPLAIN " + Source.Sql);
            bool rewind = false, back = false;
            for (program.Open(); !program.Eof(); program.Next()) {
                const std::string opcode = program.GetString(1);
                rewind = rewind || opcode == "Rewind";
                back = back || opcode == "Last" || opcode == "Prev" || opcode == "SorterSort" || opcode == "Sort";
            }
            forward = rewind && !back;
        }
        if (forward) {
            TDbQuery reverse(Source.Connection);
            reverse.SetSql("PRAGMA reverse_unordered_selects");
            reverse.Open();
            if (!reverse.Eof() && reverse.GetInt64(0) == 0)
                KeyOrder = 1;
        }
    } catch (const std::exception&) {
    }
    return KeyOrder == 1;
}

std::string TSqlRowLoader::KeySql(bool down, bool bounded) const
{
    std::string key = "c";
    key += std::to_string(Source.RowidField);
    std::string sql = Source.WrappedSql;
    sql.append("\nWHERE ").append(key).append(down ? " < ?1" : " > ?1");
    if (bounded)
        sql.append(" AND ").append(key).append(down ? " > ?3" : " < ?3");
    sql.append(" ORDER BY ").append(key).append(down ? " DESC LIMIT ?2" : " LIMIT ?2");
    return sql;
}

std::string TSqlRowLoader::AfterRowidSql() const
{
    std::string key = "c";
    key += std::to_string(Source.RowidField);
    return Source.WrappedSql + "\nWHERE " + key + " > ?1 ORDER BY " + key;
}

bool TSqlRowLoader::ReadTail(int total, std::vector<std::string>& tail)
{
    tail.clear();
    try {
        std::string record;
        if (IsKeyOrdered()) {
            // The last rows by the rowid, from the end.
            TDbQuery query(Source.Connection);
            query.SetSql(KeySql(true, false));
            query.BindInt64(1, std::numeric_limits<std::int64_t>::max());
            query.BindInt64(2, Block);
            for (query.Open(); !query.Eof(); query.Next()) {
                Source.Encode(query, record);
                tail.push_back(record);
            }
            std::reverse(tail.begin(), tail.end());
        } else {
            TDbQuery query(Source.Connection);
            query.SetSql(PositionSql());
            query.BindInt64(1, total - Block);
            query.Open();
            ++PositionOpens;
            for (; !query.Eof() && static_cast<int>(tail.size()) <= Block; query.Next()) {
                Source.Encode(query, record);
                tail.push_back(record);
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    // A count from before rows were added or removed (by another window on
    // this connection, or before the fetch statement's snapshot).
    return static_cast<int>(tail.size()) == Block && IsCurrent();
}

bool TSqlRowLoader::ReadByKey(int begin, int end)
{
    // From the rowid of a row read next to the block: up from the row
    // before it, or down from the row after it.
    auto rowidOf = [this](int stored, std::int64_t& rowid) {
        return stored >= 0 && stored < Rows.Count() && Rows.IsRead(stored) &&
               SqlRowEncoding::FieldInteger(Rows.Get(stored), Source.RowidField, rowid);
    };
    std::int64_t rowid = 0;
    std::int64_t bound = 0;
    bool down = false;
    bool bounded = false;
    if (rowidOf(begin - 1, rowid)) {
        bounded = rowidOf(end, bound);
    } else {
        if (!rowidOf(end, rowid))
            return false;
        down = true;
    }
    TDbQuery query(Source.Connection);
    query.SetSql(KeySql(down, bounded));
    query.BindInt64(1, rowid);
    query.BindInt64(2, end - begin);
    if (bounded)
        query.BindInt64(3, bound);
    query.Open();
    // Inside this read's snapshot: rows others removed or added would
    // shift the rows from their places.
    if (!IsCurrent()) {
        MarkOutdated();
        return true;
    }
    std::string record;
    int row = down ? end - 1 : begin;
    for (; !query.Eof() && row >= begin && row < end; query.Next()) {
        Source.Encode(query, record);
        if (!Rows.IsRead(row))
            Rows.Replace(row, record);
        row += down ? -1 : 1;
    }
    return true;
}

void TSqlRowLoader::Read(int stored)
{
    TDbConnection* connection = Source.Connection;
    if (!connection || !connection->IsConnected() || Source.WrappedSql.empty() || stored < 0 ||
        stored >= Rows.Count() || Rows.IsRead(stored))
        return;  // after a log-off the places left are shown empty
    if (connection->IsBusy())
        return;  // shown empty until a statement running elsewhere has ended
    IdleRelease->start();
    // The block: the places around this one, most of them before it (a jump
    // to the end is followed by the rows above), then on down.
    int begin = stored;
    while (begin > 0 && stored - begin < Block * 7 / 8 && !Rows.IsRead(begin - 1))
        --begin;
    int end = stored + 1;
    while (end < Rows.Count() && end - begin < Block && !Rows.IsRead(end))
        ++end;
    try {
        if (IsKeyOrdered() && ReadByKey(begin, end)) {
            MarkGone(begin, end);
            return;
        }
        if (PositionQuery && (!PositionQuery->IsActive() || PositionNext > begin || begin - PositionNext > Block))
            PositionQuery.reset();
        if (!PositionQuery) {
            auto query = std::make_unique<TDbQuery>(connection);
            query->SetSql(PositionSql());
            query->BindInt64(1, begin);
            query->Open();
            ++PositionOpens;
            PositionQuery = std::move(query);
            PositionNext = begin;
        }
        // The positions hold only in the state the rows were read in (asked
        // inside the statement's snapshot; a write through this connection
        // counts too).
        if (!IsCurrent()) {
            MarkOutdated();
            return;
        }
        std::string record;
        while (PositionNext < end && !PositionQuery->Eof()) {
            if (!Rows.IsRead(PositionNext)) {
                Source.Encode(*PositionQuery, record);
                Rows.Replace(PositionNext, record);
            }
            ++PositionNext;
            PositionQuery->Next();
        }
        if (PositionQuery->Eof()) {
            PositionQuery.reset();  // ends the read and its lock
            MarkGone(begin, end);
        }
    } catch (const std::exception& e) {
        PositionQuery.reset();
        MarkGone(begin, end);
        // Told after the paint that asked for the row.
        const QString message = QString::fromUtf8(e.what());
        QMetaObject::invokeMethod(
            &Context,
            [this, message] {
                if (Source.Failed)
                    Source.Failed(message);
            },
            Qt::QueuedConnection);
    }
}

void TSqlRowLoader::ReadAll()
{
    for (int row = 0; Rows.UnreadCount() > 0 && row < Rows.Count(); ++row)
        if (!Rows.IsRead(row))
            Read(row);
    PositionQuery.reset();
}

void TSqlRowLoader::Release()
{
    PositionQuery.reset();
}
