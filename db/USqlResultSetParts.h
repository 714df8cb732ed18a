#pragma once
// What the two halves of the result set share: the packed row store, the cell
// encoding and the small SQL helpers. Included only by USqlResultSet.cpp (the
// rows, fetching and counting) and USqlResultSetEdit.cpp (the edit
// buffer and writing a row back by its key).
#include "db/USqlResultSet.h"

#include <sqlite3.h>  // the column-type constants only

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SqlResultSetParts {

inline std::string Quote(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

inline bool IsIntegerKind(TFieldType kind)
{
    return kind == ftSmallint || kind == ftInteger || kind == ftWord || kind == ftLargeint || kind == ftAutoInc ||
           kind == ftBoolean;
}

inline bool IsRealKind(TFieldType kind)
{
    return kind == ftFloat || kind == ftCurrency || kind == ftBCD;
}

// Cell encoding: one byte (storage class; 0x80 when the bytes of a large
// object are left out), then 8 bytes of a number or a 4-byte length and the
// bytes of a text or blob.
// The one writer of that encoding: of integer, real and bytes only the one
// of storageClass is used.
inline void EncodeCellValue(std::string& out, int storageClass, bool lob, std::int64_t integer, double real,
                            std::string_view bytes)
{
    out += static_cast<char>(storageClass | (lob ? 0x80 : 0));
    if (lob)
        return;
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

template <typename TCellT>
inline void EncodeCell(std::string& out, const TCellT& cell, bool lob)
{
    EncodeCellValue(out, cell.Class, lob, cell.Int, cell.Real,
                    std::string_view(cell.Bytes.constData(), static_cast<size_t>(cell.Bytes.size())));
}

inline std::string EncodeRow(const std::vector<bool>& lob, const auto& row)
{
    std::string record;
    for (size_t i = 0; i < row.size(); ++i)
        EncodeCell(record, row[i], lob[i]);
    return record;
}

}  // namespace SqlResultSetParts

// Rows packed one after another into large chunks: a row costs its bytes and
// one offset, not a heap block per cell. A row may be a place held for a row
// not read yet (AppendUnread), filled by Replace when it is read.
class TSqlResultSet::TRowStore {
public:
    int Count() const { return static_cast<int>(Offsets.size()); }
    void Append(const std::string& record) { Offsets.push_back(Put(record)); }
    void AppendUnread(int count) { Offsets.resize(Offsets.size() + static_cast<size_t>(count), Unread); }
    bool IsRead(int at) const { return Offsets[static_cast<size_t>(at)] != Unread; }
    void Insert(int at, const std::string& record) { Offsets.insert(Offsets.begin() + at, Put(record)); }
    void Replace(int at, const std::string& record) { Offsets[static_cast<size_t>(at)] = Put(record); }
    void Erase(int at) { Offsets.erase(Offsets.begin() + at); }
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

    std::uint64_t Put(const std::string& record)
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
};
