/*
 * Keeps a recent-logon list on top of a TMRUListFileStore. A Lookup list from description to INI
 * file is built at construction and extended by Add. Lines are parsed on each access and
 * unparsable ones are skipped, so Count and GetItem index parsed entries while the store indexes
 * raw lines. Removal goes through DeleteEntry, which deletes an INI file only when IsOwnLogonFile
 * accepts its path.
 */
#include "db/UStoreInfoMRUList.h"

#include "core/UAppUtils.h"
#include "core/UNameValueList.h"
#include "db/UStoreInfoDesc.h"
#include "core/UMRUListFileStore.h"

#include <algorithm>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <system_error>

namespace {
std::string LookupName(std::string description)
{
    // Lookup is a name=value list, so an '=' would split the key; as a result a=b and a~b share
    // one key.
    std::replace(description.begin(), description.end(), '=', '~');
    return description;
}
}

TStoreInfoMRUList::TStoreInfoMRUList(const std::string& name, int maxCount)
    : MaxCount(maxCount), Store(std::make_unique<TMRUListFileStore>(ListFileName(name), maxCount))
{
    TStoreInfoDesc desc;
    for (int i = 0; i < Store->Count(); ++i)
        if (desc.Parse(Store->GetItem(i)))
            SetListValue(Lookup, LookupName(desc.Description), desc.IniFile);  // the older entry wins
}

TStoreInfoMRUList::~TStoreInfoMRUList() = default;

std::string TStoreInfoMRUList::ListFileName(const std::string& name)
{
    return GetAppDataDir() + "recent_" + name + "_list.txt";
}

const std::string& TStoreInfoMRUList::FileName() const
{
    return Store->FileName();
}

bool TStoreInfoMRUList::IsOwnLogonFile(const std::string& fileName)
{
    static const std::regex ownName(
        "[A-Za-z0-9 ]+_[0-9]{4}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}_[0-9]{2}(_[0-9]{1,4})?\\.ini");
    const std::string folder = GetAppDataDir();
    // The path must begin with the folder text exactly and the rest must match whole, so a path in
    // a subfolder fails.
    return fileName.size() > folder.size() && fileName.compare(0, folder.size(), folder) == 0 &&
           std::regex_match(fileName.begin() + static_cast<std::ptrdiff_t>(folder.size()), fileName.end(), ownName);
}

void TStoreInfoMRUList::DeleteEntry(int index, const std::string& keptFile)
{
    TStoreInfoDesc entry;
    // Parsed before Delete, because the line is gone afterwards.
    const bool parsed = entry.Parse(Store->GetItem(index));
    Store->Delete(index);
    if (parsed && entry.IniFile != keptFile && IsOwnLogonFile(entry.IniFile)) {
        std::error_code error;
        std::filesystem::remove(std::filesystem::path(entry.IniFile), error);  // already gone is fine
    }
}

void TStoreInfoMRUList::Add(const TStoreInfoDesc& desc)
{
    TStoreInfoDesc entry;
    // Walks backwards so that deleting line i does not shift the lines still to check.
    for (int i = Store->Count() - 1; i >= 0; --i)
        if (entry.Parse(Store->GetItem(i)) && entry.Description == desc.Description)
            DeleteEntry(i, desc.IniFile);
    // Trims from the oldest end to MaxCount-1 so the new entry fits; the Count()>0 test stops the
    // loop when MaxCount is zero or less.
    while (Store->Count() > 0 && Store->Count() >= MaxCount)
        DeleteEntry(Store->Count() - 1, desc.IniFile);
    Store->Add(desc.Format());
    SetListValue(Lookup, LookupName(desc.Description), desc.IniFile);
}

std::string TStoreInfoMRUList::FindFile(const std::string& description) const
{
    return GetListValue(Lookup, LookupName(description));
}

int TStoreInfoMRUList::Count() const
{
    int count = 0;
    TStoreInfoDesc entry;
    for (int i = 0; i < Store->Count(); ++i)
        if (entry.Parse(Store->GetItem(i)))
            ++count;
    return count;
}

void TStoreInfoMRUList::GetItem(int index, TStoreInfoDesc& desc) const
{
    int found = -1;
    for (int i = 0; i < Store->Count(); ++i)
        if (desc.Parse(Store->GetItem(i)) && ++found == index)
            return;
    // Empties desc, which the last successful Parse may have filled, before throwing.
    desc.Parse(std::string());
    throw std::out_of_range("List index (" + std::to_string(index) + ") out of bounds");
}
