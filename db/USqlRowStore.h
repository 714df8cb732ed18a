#pragma once
// The rows of a result packed for keeping, and their encoding.
#include "db/USqlCell.h"

#include <QByteArray>

#include <sqlite3.h>  // the column-type constants only

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SqlRowEncoding {

// Cell encoding: one byte, the storage class (0x80 for a large object, 0x40
// when a digest follows), then a number's 8 bytes, or a text or blob as a
// 4-byte length and its bytes; of a large object a text or blob is a 4-byte
// size and, when there is one, the 8-byte digest of its bytes.
inline void EncodeValue(std::string& out, int storageClass, std::int64_t integer, double real, std::string_view bytes)
{
    out += static_cast<char>(storageClass);
    if (storageClass == SQLITE_INTEGER)
        out.append(reinterpret_cast<const char*>(&integer), sizeof integer);
    else if (storageClass == SQLITE_FLOAT)
        out.append(reinterpret_cast<const char*>(&real), sizeof real);
    else if (storageClass == SQLITE_TEXT || storageClass == SQLITE_BLOB) {
        const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
        out.append(reinterpret_cast<const char*>(&size), sizeof size);
        out.append(bytes.data(), bytes.size());
    }
}

inline void EncodeLob(std::string& out, int storageClass, std::int64_t integer, double real, std::int64_t size,
                      const std::uint64_t* digest)
{
    const bool bytes = storageClass == SQLITE_TEXT || storageClass == SQLITE_BLOB;
    out += static_cast<char>(storageClass | 0x80 | (bytes && digest ? 0x40 : 0));
    if (storageClass == SQLITE_INTEGER)
        out.append(reinterpret_cast<const char*>(&integer), sizeof integer);
    else if (storageClass == SQLITE_FLOAT)
        out.append(reinterpret_cast<const char*>(&real), sizeof real);
    else if (bytes) {
        const std::uint32_t size32 = static_cast<std::uint32_t>(std::max<std::int64_t>(size, 0));
        out.append(reinterpret_cast<const char*>(&size32), sizeof size32);
        if (digest)
            out.append(reinterpret_cast<const char*>(digest), sizeof *digest);
    }
}

inline void EncodeCell(std::string& out, const TSqlCell& cell, bool lob)
{
    if (lob)
        EncodeLob(out, cell.Class, cell.Int, cell.Real, cell.Size, cell.HasDigest ? &cell.Digest : nullptr);
    else
        EncodeValue(out, cell.Class, cell.Int, cell.Real,
                    std::string_view(cell.Bytes.constData(), static_cast<size_t>(cell.Bytes.size())));
}

inline std::string EncodeRow(const std::vector<bool>& lob, const TSqlRow& row)
{
    std::string record;
    for (size_t i = 0; i < row.size(); ++i)
        EncodeCell(record, row[i], lob[i]);
    return record;
}

// Reads the cell at at and moves at past it; cell may be null (skipped).
inline void DecodeCell(std::string_view record, size_t& at, TSqlCell* cell)
{
    const unsigned char tag = static_cast<unsigned char>(record[at++]);
    const int storage = tag & 0x07;
    if (cell)
        cell->Class = storage;
    if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT) {
        if (cell && storage == SQLITE_INTEGER)
            std::memcpy(&cell->Int, record.data() + at, sizeof cell->Int);
        else if (cell)
            std::memcpy(&cell->Real, record.data() + at, sizeof cell->Real);
        at += 8;
    } else if (storage == SQLITE_TEXT || storage == SQLITE_BLOB) {
        std::uint32_t size;
        std::memcpy(&size, record.data() + at, sizeof size);
        at += sizeof size;
        if (tag & 0x80) {
            if (cell)
                cell->Size = size;
            if (tag & 0x40) {
                if (cell) {
                    cell->HasDigest = true;
                    std::memcpy(&cell->Digest, record.data() + at, sizeof cell->Digest);
                }
                at += sizeof(std::uint64_t);
            }
        } else {
            if (cell)
                cell->Bytes = QByteArray(record.data() + at, static_cast<qsizetype>(size));
            at += size;
        }
    }
}

// The cells of a packed record of fields fields (an empty record, a row
// that could not be read: all NULL).
inline TSqlRow DecodeRow(std::string_view record, size_t fields)
{
    TSqlRow row(fields);
    size_t at = 0;
    for (size_t i = 0; i < fields && at < record.size(); ++i)
        DecodeCell(record, at, &row[i]);
    return row;
}

// The integer of a field of a packed record; false when it holds no
// integer.
inline bool FieldInteger(std::string_view record, int field, std::int64_t& value)
{
    size_t at = 0;
    for (int i = 0; at < record.size(); ++i) {
        if (i == field) {
            const unsigned char tag = static_cast<unsigned char>(record[at]);
            if ((tag & 0x07) != SQLITE_INTEGER || at + 1 + sizeof value > record.size())
                return false;
            std::memcpy(&value, record.data() + at + 1, sizeof value);
            return true;
        }
        DecodeCell(record, at, nullptr);
    }
    return false;
}

}  // namespace SqlRowEncoding

// Rows packed one after another into large chunks: a row costs its bytes and
// one offset, not a heap block per cell. A row may be a place held for a row
// not read yet (AppendUnread), filled by Replace when it is read.
class TSqlRowStore {
public:
    int Count() const { return static_cast<int>(Offsets.size()); }
    void Append(std::string_view record) { Offsets.push_back(Put(record)); }
    void AppendUnread(int count)
    {
        Offsets.resize(Offsets.size() + static_cast<size_t>(count), Unread);
        UnreadRows += count;
    }
    bool IsRead(int at) const { return Offsets[static_cast<size_t>(at)] != Unread; }
    // Places held for rows not read yet.
    int UnreadCount() const { return UnreadRows; }
    // A place whose row could not be read (gone, or the file changed): an
    // empty record.
    bool IsGone(int at) const { return IsRead(at) && Get(at).empty(); }
    void Insert(int at, const std::string& record) { Offsets.insert(Offsets.begin() + at, Put(record)); }
    void Replace(int at, const std::string& record)
    {
        if (!IsRead(at))
            --UnreadRows;
        Offsets[static_cast<size_t>(at)] = Put(record);
    }
    void Erase(int at)
    {
        if (!IsRead(at))
            --UnreadRows;
        Offsets.erase(Offsets.begin() + at);
    }
    std::string_view Get(int at) const
    {
        const std::uint64_t offset = Offsets[static_cast<size_t>(at)];
        const char* base = Chunks[offset >> 32].get() + (offset & 0xffffffffu);
        std::uint32_t size;
        std::memcpy(&size, base, sizeof size);
        return std::string_view(base + sizeof size, size);
    }

private:
    static constexpr size_t ChunkSize = 1 << 20;
    static constexpr std::uint64_t Unread = ~std::uint64_t(0);

    std::uint64_t Put(std::string_view record)
    {
        const size_t need = record.size() + sizeof(std::uint32_t);
        if (Chunks.empty() || Used + need > Capacity) {
            Capacity = std::max(ChunkSize, need);
            Chunks.emplace_back(new char[Capacity]);
            Used = 0;
        }
        char* base = Chunks.back().get() + Used;
        const std::uint32_t size = static_cast<std::uint32_t>(record.size());
        std::memcpy(base, &size, sizeof size);
        std::memcpy(base + sizeof size, record.data(), record.size());
        const std::uint64_t offset = (static_cast<std::uint64_t>(Chunks.size() - 1) << 32) | Used;
        Used += need;
        return offset;
    }

    std::vector<std::unique_ptr<char[]>> Chunks;
    size_t Used = 0;
    size_t Capacity = 0;
    std::vector<std::uint64_t> Offsets;
    int UnreadRows = 0;
};
