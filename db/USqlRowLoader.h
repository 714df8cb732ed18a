#pragma once
// Reads the rows a result set holds places for (after the jump to its end)
// when they are first used: a block at a time, from the rowid of a row read
// next to them when the statement scans one table forward by its rowid,
// otherwise by position (LIMIT/OFFSET over the statement).
//
// Positions and rowid neighbours hold only in the state of the file the
// result was read in. The loader notes that state (PRAGMA data_version of
// every database file for other connections, PRAGMA schema_version for
// VACUUM and changes of definition from anywhere, the connection's total of
// changed rows for the other windows on it) and asks for it again inside
// every read's own snapshot: once it changed, the places left are made
// empty and the set is told, never filled with rows from elsewhere. A block
// read by rowid is also bounded by the rowids of the rows read on both
// sides of it.
//
// The statement that reads by position is kept while blocks follow one
// another down, and let go (with SQLite's read lock) when the loader has
// not read for a while and the connection serves no statement elsewhere.
#include "db/USqlRowStore.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TDbConnection;
class TDbQuery;

class TSqlRowLoader {
public:
    // What the loader reads with.
    struct TSource {
        TDbConnection* Connection = nullptr;
        // The statement as written, and the fetch statement that wraps it
        // (columns c0, c1, ...).
        std::string Sql;
        std::string WrappedSql;
        // The result column that holds the rowid of its one table; -1: none.
        int RowidField = -1;
        // Packs the current row of a statement over WrappedSql.
        std::function<void(TDbQuery&, std::string&)> Encode;
        // Told from the event loop.
        std::function<void(const QString&)> Outdated;
        std::function<void(const QString&)> Failed;
    };
    static constexpr int Block = 4096;

    TSqlRowLoader(TSource source, TSqlRowStore& rows);
    ~TSqlRowLoader();
    TSqlRowLoader(const TSqlRowLoader&) = delete;
    TSqlRowLoader& operator=(const TSqlRowLoader&) = delete;

    // Notes the file's state (asked while the fetch statement is active, it
    // is the state its rows come from).
    void TakeBaseline();
    // True when the file is as it was; asked while a read statement is
    // active, it tells about that read's snapshot.
    bool IsCurrent() const;
    // True while the rowids of the file's tables are those it had (no
    // VACUUM nor change of definition since; asked as IsCurrent).
    bool RowidsHold() const;
    // Rows the set itself wrote: the state moves with them.
    void CountOwnChanges(std::int64_t changes);
    bool IsOutdated() const { return Outdated; }
    // Marks the result out of date and tells the set (once) with message.
    void TellOutdated(const QString& message);
    // The fetch statement's rows after the rowid ?1, by rising rowid (for a
    // statement that IsKeyOrdered).
    std::string AfterRowidSql() const;

    // True when the statement gives its rows by rising rowid (a plain
    // forward scan of one table whose rowid the result holds).
    bool IsKeyOrdered();
    // The last Block rows of a result of total rows (the fetch statement
    // still open, so that the count and the rows are of one state); false
    // when they cannot be read or the file changed.
    bool ReadTail(int total, std::vector<std::string>& tail);
    // Reads the block of places around a place.
    void Read(int stored);
    // Reads every place (before a change moves the positions).
    void ReadAll();
    // Lets go of the statement that reads by position.
    void Release();
    // True while that statement is open.
    bool HoldsRead() const { return PositionQuery != nullptr; }

    void SetIdleReleaseMs(int milliseconds) { IdleRelease->setInterval(milliseconds < 0 ? 0 : milliseconds); }
    // Made on a worker: the timer and the notices go to the thread that
    // uses the loader from then on (called on the worker).
    void MoveToThread(QThread* thread) { Context.moveToThread(thread); }
    // Statements opened at a position so far (tests).
    int PositionOpenCount() const { return PositionOpens; }

private:
    struct TFingerprint {
        std::int64_t Version = -1;
        std::int64_t Schema = -1;
        std::int64_t Changes = -1;
        bool operator==(const TFingerprint&) const = default;
    };
    TFingerprint ReadFingerprint() const;
    void MarkOutdated();
    void MarkGone(int begin, int end);
    std::string PositionSql() const { return Source.WrappedSql + "\nLIMIT -1 OFFSET ?1"; }
    // The rows after the rowid ?1 (down: before it, going down), at most ?2,
    // and with a bound ?3 on the other side when bounded.
    std::string KeySql(bool down, bool bounded) const;
    bool ReadByKey(int begin, int end);

    TSource Source;
    TSqlRowStore& Rows;
    TFingerprint Baseline;
    bool Outdated = false;
    int KeyOrder = -1;  // IsKeyOrdered: -1 not known yet
    std::unique_ptr<TDbQuery> PositionQuery;
    int PositionNext = -1;
    int PositionOpens = 0;
    // Receives the timer and the notices handed to the event loop; gone with
    // the loader, so that nothing queued reaches a loader that is gone.
    QObject Context;
    QTimer* IdleRelease = nullptr;
};
