#pragma once
// Lists the files of a folder that match a mask, optionally with those of its
// sub-folders: the files of a folder (sorted by name) come before its
// sub-folders, and each sub-folder's whole tree before the next sub-folder
// (sorted by name), so runs over the same tree are repeatable.
//
// Taken are regular files (symbolic links to them included) whose name
// matches the mask without regard to letter case, whose extension (from the
// last ".") equals the mask's extension exactly, case included (a mask
// extension ".*" takes every extension), and whose name does not contain
// "DS_Store". Hidden (dot-named) files are taken. Sub-folders are searched
// unless their name begins with "."; a symbolic link to a folder is not
// followed (it could lead anywhere, up to the whole machine) and is listed in
// SkippedLinks instead. The folder searched may itself be such a link. A
// folder met again below itself (a bind mount) is not searched again.
// Fifos, sockets, devices and broken links are passed over. A sub-folder that
// cannot be read is passed over too and listed in SkippedFolders, so the rest
// of the tree is still taken.
#include "core/UStringUtils.h"

#include <functional>
#include <string>
#include <vector>

class TFolderScanner {
public:
    // Count 0, no files.
    void Clear();
    // The folder to search; a "/" is added when it does not end in one.
    void SetFolder(const std::string& folder);
    // "*.*" (every file) or "*." + an extension.
    void SetMask(const std::string& mask) { Mask = mask; }
    void SetIncludeSubFolders(bool include) { IncludeSubFolders = include; }
    // Asked before every folder entry; true ends the scan at once, with the
    // files found so far kept and IsStopped true.
    void SetStopCheck(std::function<bool()> check) { StopCheck = std::move(check); }

    // Adds the files found to Files and Count. Raises std::runtime_error
    // naming the folder when the folder itself cannot be read; a sub-folder
    // that cannot be read joins SkippedFolders.
    void Scan();

    const std::string& GetFolder() const { return Folder; }
    int GetCount() const { return Count; }
    // Full paths, in the order found.
    const TStringList& GetFiles() const { return Files; }
    // The sub-folders passed over, each as "Cannot read the folder "path":
    // reason", in the order met.
    const TStringList& GetSkippedFolders() const { return SkippedFolders; }
    // The symbolic links to folders that were not followed, full paths, in
    // the order met.
    const TStringList& GetSkippedLinks() const { return SkippedLinks; }
    // The stop check ended the last scan.
    bool IsStopped() const { return Stopped; }

private:
    struct TFolderId;
    void ScanFolder(const std::string& folder, std::vector<TFolderId>& chain);
    void SkipFolder(const std::string& folder, int error);
    bool IsTaken(const std::string& name, const std::string& maskExt) const;
    bool CheckStop();

    std::string Folder;
    std::string Mask = "*.*";
    bool IncludeSubFolders = false;
    int Count = 0;
    TStringList Files;
    TStringList SkippedFolders;
    TStringList SkippedLinks;
    std::function<bool()> StopCheck;
    bool Stopped = false;
};
