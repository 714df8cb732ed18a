#pragma once
// One value of a result row as the grid keeps it, and reading the values of
// a row from a statement.
//
// A large object (memo, blob) is not kept: its cell holds the storage
// class, for a number the number, and for a text or blob its size in bytes
// and, when its bytes passed through the grid, a digest of them. The bytes
// pass when the value is small (up to SmallLobSize, read with the row: such
// a value sits on the row's own page, so reading it costs no extra page) or
// when it is read whole later. Two cells are the same value only when all
// of that agrees (SameValue): the class, the number or the bytes exactly,
// and for a large object its size and, where both sides have one, its
// digest.
//
// A statement that reads cells gives the columns of CellColumns: each value
// (a large object as its type name), then for each large object its bytes
// when it is small and otherwise its size.
#include <QByteArray>

#include <sqlite3.h>  // the column-type constants only

#include <cstdint>
#include <string>
#include <vector>

class TDbQuery;

struct TSqlCell {
    int Class = SQLITE_NULL;
    std::int64_t Int = 0;
    double Real = 0;
    // A text or blob; of a large object only while it was just read whole
    // (never kept in the row store).
    QByteArray Bytes;
    // A text or blob large object: its size in bytes (-1: not known) and
    // the digest of its bytes.
    std::int64_t Size = -1;
    bool HasDigest = false;
    std::uint64_t Digest = 0;
};
using TSqlRow = std::vector<TSqlCell>;

// Large objects up to this size are read with their row for their digest.
constexpr std::int64_t SmallLobSize = 2048;

// The digest of a value's bytes, the same whether it is given whole or in
// parts of DigestPart bytes (the last one shorter).
constexpr std::int64_t DigestPart = 1 << 20;
class TValueDigest {
public:
    explicit TValueDigest(std::int64_t size) : Value(static_cast<std::uint64_t>(size)) {}
    // The next part (DigestPart bytes, unless it is the last).
    void Add(const char* data, std::int64_t size);
    std::uint64_t Result() const { return Value; }

private:
    std::uint64_t Value;
};
std::uint64_t DigestOf(const char* data, std::int64_t size);
inline std::uint64_t DigestOf(const QByteArray& bytes)
{
    return DigestOf(bytes.constData(), bytes.size());
}

// The select list that reads the cells of the values exprs (lob: which are
// large objects).
std::string CellColumns(const std::vector<std::string>& exprs, const std::vector<bool>& lob);
// The cells of the current row of a statement over CellColumns
// (cellColumns), or of a statement whose columns are the values themselves
// (a large object is then read whole: its Bytes hold it).
TSqlRow ReadCells(TDbQuery& query, const std::vector<bool>& lob, bool cellColumns);
// The same row packed for the row store (db/USqlRowStore.h), without cell
// objects between.
void EncodeCells(TDbQuery& query, const std::vector<bool>& lob, bool cellColumns, std::string& record);

// True when now holds the value shown (see the top).
bool SameValue(const TSqlCell& shown, const TSqlCell& now, bool lob);
// A large object's digest from the bytes it holds (Bytes read whole).
void TakeDigest(TSqlCell& cell);
// A value for messages: a number, a text as it is, NULL, a blob in hex.
std::string CellMessageText(const TSqlCell& cell);
