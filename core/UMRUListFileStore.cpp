/*
 * Keeps the list in memory in file order and rewrites the whole file after every change through
 * SaveOrRestore, which puts the list back when the write fails, so a failed Add or Delete leaves
 * memory matching the file. Contains, GetItem and Count read only the list in memory.
 */
#include "core/UMRUListFileStore.h"

#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"

#include <QFile>

#include <stdexcept>

TMRUListFileStore::TMRUListFileStore(const std::string& fileName, int maxCount)
    : FFileName(fileName), FMaxCount(maxCount)
{
    if (QFile::exists(ToQ(fileName)))
        SplitTextLines(ReadFileBytes(fileName), List);
}

void TMRUListFileStore::Add(const std::string& text)
{
    if (text.find_first_of("\r\n") != std::string::npos)
        throw std::invalid_argument("A recent-file entry cannot hold a line break.");
    // This copy is what SaveOrRestore puts back when the write fails.
    const TStringList before = List;
    List.insert(List.begin(), text);
    const std::string ext = ExtractFileExt(text);
    int sameExt = 0;
    int lastSameExt = -1;
    for (int i = 0; i < Count(); ++i) {
        if (ExtractFileExt(List[static_cast<size_t>(i)]) == ext) {
            ++sameExt;
            lastSameExt = i;
        }
    }
    // Only one entry is removed per Add. With MaxCount 2 and the list a.sql, b.txt, c.sql, adding
    // d.sql gives d.sql, a.sql, b.txt, c.sql; three .sql entries exceed 2, so c.sql, the last
    // found at index 3, goes.
    if (sameExt > FMaxCount)
        List.erase(List.begin() + lastSameExt);
    SaveOrRestore(before);
}

void TMRUListFileStore::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw std::out_of_range("List index (" + std::to_string(index) + ") out of bounds");
}

const std::string& TMRUListFileStore::GetItem(int index) const
{
    CheckIndex(index);
    return List[static_cast<size_t>(index)];
}

void TMRUListFileStore::Delete(int index)
{
    CheckIndex(index);
    const TStringList before = List;
    List.erase(List.begin() + index);
    SaveOrRestore(before);
}

bool TMRUListFileStore::Contains(const std::string& text) const
{
    // Compared as QString with Qt's case-insensitive compare, so case is ignored beyond ASCII too,
    // unlike SameText.
    const QString wanted = ToQ(text);
    for (const std::string& entry : List)
        if (ToQ(entry).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TMRUListFileStore::SaveOrRestore(const TStringList& before)
{
    try {
        SaveFileAtomically(FFileName, JoinTextLines(List), false);
    } catch (...) {
        List = before;  // the list stays what the file holds
        throw;
    }
}
