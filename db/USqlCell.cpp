/*
 * Reads a statement's current row either into cells or straight into the row store's packed
 * record, and compares and prints cells. RawValue is the reader both paths share. Over
 * CellColumns, a large object gives its type name in its own column and one more column after all
 * the values, holding either its bytes or its size. Small large objects get a digest, so a later
 * read can be compared by size and digest without keeping their bytes.
 */
#include "db/USqlCell.h"

#include "db/USqlRowStore.h"
#include "platform/sqlite/UDbQuery.h"

#include <QHashFunctions>
#include <QLocale>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Maps the names typeof() returns back to storage classes; any other text, "null" included, gives
// SQLITE_NULL.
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

// What a statement gives of one value: its class, and its number, bytes or
// (a large object that is not small) size.
struct TRawValue {
    int Class = SQLITE_NULL;
    std::int64_t Int = 0;
    double Real = 0;
    // Views the statement's own memory and is valid only until the statement moves on, which is
    // why ReadCells copies it.
    std::string_view Bytes;
    std::int64_t Size = -1;
    // False when only the size came back; Bytes is then empty.
    bool BytesRead = false;
};

std::string_view BytesOf(TDbQuery& query, int column)
{
    // A text is read as text; any other class is read as a blob view.
    if (query.GetStorageClass(column) == SQLITE_TEXT)
        return query.GetText(column);
    const TDbBlobView blob = query.GetBlob(column);
    return std::string_view(static_cast<const char*>(blob.Data), blob.Size);
}

TRawValue RawValue(TDbQuery& query, int column, int extra, bool lob, bool cellColumns)
{
    TRawValue value;
    // A large object of a cell statement: its type, then its bytes (small)
    // or its size.
    const int from = lob && cellColumns ? extra : column;
    value.Class = lob && cellColumns ? StorageClassOfTypeName(query.GetText(column)) : query.GetStorageClass(column);
    switch (value.Class) {
    case SQLITE_INTEGER:
        value.Int = query.GetInt64(from);
        break;
    case SQLITE_FLOAT:
        value.Real = query.GetDouble(from);
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        // An integer in the extra column of a text or blob is its size, given because the value is
        // larger than SmallLobSize.
        if (lob && cellColumns && query.GetStorageClass(from) == SQLITE_INTEGER) {
            value.Size = query.GetInt64(from);
        } else {
            value.Bytes = BytesOf(query, from);
            value.Size = static_cast<std::int64_t>(value.Bytes.size());
            value.BytesRead = true;
        }
        break;
    default:
        break;
    }
    return value;
}

}  // namespace

void TValueDigest::Add(const char* data, std::int64_t size)
{
    // Chains each part into the running hash, seeded with the value so far, which starts as the
    // total size.
    Value = qHashBits(data, static_cast<size_t>(size), static_cast<size_t>(Value));
}

std::uint64_t DigestOf(const char* data, std::int64_t size)
{
    TValueDigest digest(size);
    // Example: a value of 2.5 MiB is hashed as parts of 1 MiB, 1 MiB and 0.5 MiB. A size of 0 adds
    // no part and returns the seed 0.
    for (std::int64_t at = 0; at < size; at += DigestPart)
        digest.Add(data + at, std::min(DigestPart, size - at));
    return digest.Result();
}

std::string CellColumns(const std::vector<std::string>& exprs, const std::vector<bool>& lob)
{
    std::string columns;
    // Example: with exprs a and b, and b large, the list is "a, typeof(b), iif(octet_length(b) <=
    // 2048, b, octet_length(b))".
    for (size_t i = 0; i < exprs.size(); ++i)
        columns += (i ? ", " : "") + (lob[i] ? "typeof(" + exprs[i] + ")" : exprs[i]);
    // Only the size of a larger one: octet_length() does not read it.
    const std::string small = std::to_string(SmallLobSize);
    for (size_t i = 0; i < exprs.size(); ++i)
        if (lob[i])
            columns += ", iif(octet_length(" + exprs[i] + ") <= " + small + ", " + exprs[i] + ", octet_length(" +
                       exprs[i] + "))";
    return columns;
}

TSqlRow ReadCells(TDbQuery& query, const std::vector<bool>& lob, bool cellColumns)
{
    TSqlRow row(lob.size());
    // Extra columns start after all the value columns and advance by one per large object, in the
    // order CellColumns added them.
    int extra = static_cast<int>(lob.size());
    for (size_t i = 0; i < lob.size(); ++i) {
        const int column = static_cast<int>(i);
        const TRawValue value = RawValue(query, column, extra, lob[i], cellColumns);
        if (lob[i] && cellColumns)
            ++extra;
        TSqlCell& cell = row[i];
        cell.Class = value.Class;
        cell.Int = value.Int;
        cell.Real = value.Real;
        // Copies the bytes out of the statement's memory before the statement steps on.
        if (value.BytesRead)
            cell.Bytes = QByteArray(value.Bytes.data(), static_cast<qsizetype>(value.Bytes.size()));
        // A text or blob large object keeps its size. It gets a digest only when its bytes were
        // read and are no longer than SmallLobSize. A larger value read whole keeps just its size.
        if (lob[i] && (value.Class == SQLITE_TEXT || value.Class == SQLITE_BLOB)) {
            cell.Size = value.Size;
            if (value.BytesRead && value.Size <= SmallLobSize)
                TakeDigest(cell);
        }
    }
    return row;
}

void EncodeCells(TDbQuery& query, const std::vector<bool>& lob, bool cellColumns, std::string& record)
{
    // The record is rebuilt from empty on each call, so one string can be reused for every row.
    record.clear();
    int extra = static_cast<int>(lob.size());
    for (size_t i = 0; i < lob.size(); ++i) {
        const TRawValue value = RawValue(query, static_cast<int>(i), extra, lob[i], cellColumns);
        if (!lob[i]) {
            SqlRowEncoding::EncodeValue(record, value.Class, value.Int, value.Real, value.Bytes);
            continue;
        }
        if (cellColumns)
            ++extra;
        // A large object is packed without its bytes: its class, number and size, plus a digest
        // only when it was small enough to be read.
        std::uint64_t digest = 0;
        const bool small = value.BytesRead && value.Size <= SmallLobSize;
        if (small)
            digest = DigestOf(value.Bytes.data(), value.Size);
        SqlRowEncoding::EncodeLob(record, value.Class, value.Int, value.Real, value.Size, small ? &digest : nullptr);
    }
}

bool SameValue(const TSqlCell& shown, const TSqlCell& now, bool lob)
{
    // Different classes never match, so NULL differs from an empty text.
    if (shown.Class != now.Class)
        return false;
    switch (shown.Class) {
    case SQLITE_INTEGER:
        return shown.Int == now.Int;
    case SQLITE_FLOAT:
        // Doubles are compared bit by bit: a NaN matches itself, while 0.0 and -0.0 differ.
        return std::memcmp(&shown.Real, &now.Real, sizeof shown.Real) == 0;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        if (!lob)
            return shown.Bytes == now.Bytes;
        if (shown.Size != now.Size)
            return false;
        // When the sizes agree and either side lacks a digest, the cells count as the same,
        // because only the size can be compared.
        return !shown.HasDigest || !now.HasDigest || shown.Digest == now.Digest;
    default:
        // Two NULLs match.
        return true;
    }
}

void TakeDigest(TSqlCell& cell)
{
    // Size is taken from the bytes held, so the size and the digest describe the same value.
    cell.Size = cell.Bytes.size();
    cell.Digest = DigestOf(cell.Bytes);
    cell.HasDigest = true;
}

std::string CellMessageText(const TSqlCell& cell)
{
    switch (cell.Class) {
    case SQLITE_INTEGER:
        return std::to_string(cell.Int);
    case SQLITE_FLOAT:
        // The shortest text that reads back as the same double.
        return QString::number(cell.Real, 'g', QLocale::FloatingPointShortest).toStdString();
    case SQLITE_TEXT:
        return cell.Bytes.toStdString();
    case SQLITE_BLOB:
        // A blob is written as an SQL hex literal.
        return "x'" + cell.Bytes.toHex().toStdString() + "'";
    default:
        return "NULL";
    }
}
