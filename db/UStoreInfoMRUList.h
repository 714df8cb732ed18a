#pragma once
// A recent-logon list: the list file "recent_" + name + "_list.txt" in the
// configuration folder holds one TStoreInfoDesc line per logon, newest first,
// each pointing to the per-logon INI file written at that logon. A list
// never holds two entries with one description nor more than MaxCount
// entries; the INI file of an entry that leaves the list is deleted.
//
// Lines that are not entries (fewer than three "|"-separated fields) are
// passed over when the list is read. Only a per-logon INI file that the
// program itself named inside the configuration folder is ever deleted, so a
// list file edited by hand cannot delete any other file.
#include "core/UStringUtils.h"

#include <memory>
#include <string>

class TMRUListFileStore;
class TStoreInfoDesc;

class TStoreInfoMRUList {
public:
    // Reads the list file when it exists. Raises std::runtime_error naming
    // the file when it exists but cannot be read.
    TStoreInfoMRUList(const std::string& name, int maxCount);
    ~TStoreInfoMRUList();
    TStoreInfoMRUList(const TStoreInfoMRUList&) = delete;
    TStoreInfoMRUList& operator=(const TStoreInfoMRUList&) = delete;

    // Removes the entries with desc's description (exact comparison) and,
    // while the list is full, the oldest ones, deleting their INI files
    // (never desc's own); then puts desc at the top and saves the list file.
    void Add(const TStoreInfoDesc& desc);
    // The INI file of the description (letter case ignored); empty when the
    // description is not listed.
    std::string FindFile(const std::string& description) const;
    // The entry at index (0 is the newest) parsed into desc; std::out_of_range
    // outside the list.
    void GetItem(int index, TStoreInfoDesc& desc) const;
    int Count() const;
    int GetMaxCount() const { return MaxCount; }
    const std::string& FileName() const;

    // The configuration folder + "recent_" + name + "_list.txt".
    static std::string ListFileName(const std::string& name);
    // True for a file of the configuration folder named as the program names
    // its per-logon INI files: short kind name + "_yyyy_mm_dd_hh_nn_ss" +
    // ".ini", or + "_" + a count + ".ini" for later logons of one second.
    static bool IsOwnLogonFile(const std::string& fileName);

private:
    // Deletes line index of the list file and, unless it is keptFile, the INI
    // file of its entry.
    void DeleteEntry(int index, const std::string& keptFile);

    int MaxCount;
    std::unique_ptr<TMRUListFileStore> Store;
    // description (every "=" written "~") = INI file
    TStringList Lookup;
};
