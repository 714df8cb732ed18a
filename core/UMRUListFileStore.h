#pragma once
// A most-recently-used list of texts kept in a plain text file (UTF-8, one
// entry per line, newest first, lines ended by CR LF), with a limit on the
// number of entries per file extension.
#include "core/UStringUtils.h"

#include <string>

class TMRUListFileStore {
public:
    // Loads the file when it exists (a missing file gives an empty list).
    // Raises std::runtime_error when an existing file cannot be read.
    TMRUListFileStore(const std::string& fileName, int maxCount);

    // Puts the text at the top (a copy already in the list stays: ask
    // Contains first), removes the oldest entry of the same extension when
    // that extension now has more than MaxCount entries, and rewrites the
    // file. A text holding CR or LF is refused with std::invalid_argument.
    // A failed write raises std::runtime_error; the folder must exist.
    void Add(const std::string& text);
    // The entry at index (0 is the newest); std::out_of_range outside.
    const std::string& GetItem(int index) const;
    // Removes the entry and rewrites the file. When a write fails, the list
    // is left as it was.
    void Delete(int index);
    // True when an entry equals the text without regard to letter case.
    bool Contains(const std::string& text) const;
    int Count() const { return static_cast<int>(List.size()); }

    const std::string& FileName() const { return FFileName; }
    int MaxCount() const { return FMaxCount; }

private:
    std::string FFileName;
    int FMaxCount;
    TStringList List;

    void CheckIndex(int index) const;
    // Rewrites the file; when that fails, the list goes back to before.
    void SaveOrRestore(const TStringList& before);
};
