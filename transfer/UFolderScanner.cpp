/*
 * Walks a folder tree with opendir and readdir, adding matching files to Files and passed-over
 * sub-folders and links to their lists. Scan checks the top folder and seeds the chain of folder
 * identities. ScanFolder reads one folder, then recurses into its sorted sub-folders, pushing and
 * popping each identity on the chain. The stop flag kept by CheckStop ends both the read loop and
 * the recursion.
 */
#include "transfer/UFolderScanner.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

// A device and inode number identify a folder whatever path reaches it, so a folder reached again
// below itself is recognised.
struct TFolderScanner::TFolderId {
    dev_t Device;
    ino_t Inode;
    bool operator==(const TFolderId&) const = default;
};

namespace {
std::string FolderErrorText(const std::string& folder, int error)
{
    return "Cannot read the folder \"" + folder + "\": " + std::strerror(error);
}

[[noreturn]] void RaiseFolderError(const std::string& folder, int error)
{
    throw std::runtime_error(FolderErrorText(folder, error));
}

struct TDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// The part of the name from its last "."; empty when there is none.
std::string ExtensionOf(const std::string& name)
{
    // For "a.b.txt" this gives ".txt", and for the mask "*.*" it gives ".*".
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}
}

// Folder, Mask, the sub-folder switch and the stop check keep their settings.
void TFolderScanner::Clear()
{
    Count = 0;
    Files.clear();
    SkippedFolders.clear();
    SkippedLinks.clear();
    Stopped = false;
}

// Once the flag is true it stays true, so StopCheck is not asked again during this scan.
bool TFolderScanner::CheckStop()
{
    if (!Stopped && StopCheck && StopCheck())
        Stopped = true;
    return Stopped;
}

void TFolderScanner::SkipFolder(const std::string& folder, int error)
{
    SkippedFolders.push_back(FolderErrorText(folder, error));
}

void TFolderScanner::SetFolder(const std::string& folder)
{
    Folder = folder;
    if (Folder.empty() || Folder.back() != '/')
        Folder += '/';
}

void TFolderScanner::Scan()
{
    // Files, Count and the skipped lists are not cleared here, so a second Scan without Clear
    // appends to them. stat follows links, so the top folder may itself be a link.
    Stopped = false;
    struct stat info {};
    if (stat(Folder.c_str(), &info) != 0)
        RaiseFolderError(Folder, errno);
    if (!S_ISDIR(info.st_mode))
        RaiseFolderError(Folder, ENOTDIR);
    std::vector<TFolderId> chain{{info.st_dev, info.st_ino}};
    ScanFolder(Folder, chain);
}

bool TFolderScanner::IsTaken(const std::string& name, const std::string& maskExt) const
{
    if (name.find("DS_Store") != std::string::npos)
        return false;
    if (maskExt == ".*")
        return true;
    // fnmatch ignores case but the extension test does not. With the mask "*.JPG", the name
    // "a.jpg" has the extension ".jpg", which differs from ".JPG", so it is not taken.
    return ExtensionOf(name) == maskExt && fnmatch(Mask.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

void TFolderScanner::ScanFolder(const std::string& folder, std::vector<TFolderId>& chain)
{
    // Only the folder searched fails the scan; a sub-folder is passed over.
    const bool top = chain.size() == 1;
    const std::unique_ptr<DIR, TDirCloser> dir(opendir(folder.c_str()));
    if (!dir) {
        if (top)
            RaiseFolderError(folder, errno);
        SkipFolder(folder, errno);
        return;
    }
    const int dirFd = dirfd(dir.get());
    const std::string maskExt = ExtensionOf(Mask);

    TStringList files;
    std::vector<std::pair<std::string, TFolderId>> subFolders;
    for (;;) {
        if (CheckStop())
            break;
        // readdir returns null both at the end and on an error, and only errno, cleared before the
        // call, tells the two apart.
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                if (top)
                    RaiseFolderError(folder, errno);
                // The files read so far are taken.
                SkipFolder(folder, errno);
            }
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        if (entry->d_type == DT_REG) {
            if (IsTaken(name, maskExt))
                files.push_back(name);
            continue;
        }
        // Some file systems report DT_UNKNOWN, so such entries, like links, are examined with
        // fstatat.
        if (entry->d_type != DT_DIR && entry->d_type != DT_LNK && entry->d_type != DT_UNKNOWN)
            continue;
        struct stat info {};
        if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        // The first fstatat did not follow links, so its result shows whether the entry itself is
        // a link.
        const bool link = S_ISLNK(info.st_mode);
        // A link is read through; one that leads nowhere is passed over.
        if (link && fstatat(dirFd, name.c_str(), &info, 0) != 0)
            continue;
        if (S_ISREG(info.st_mode)) {
            if (IsTaken(name, maskExt))
                files.push_back(name);
        } else if (S_ISDIR(info.st_mode) && IncludeSubFolders && name[0] != '.') {
            if (link)
                SkippedLinks.push_back(folder + name);
            else
                subFolders.push_back({name, TFolderId{info.st_dev, info.st_ino}});
        }
    }

    // Each folder's names are sorted before they are appended, so the order of Files does not
    // depend on the order readdir returns.
    std::sort(files.begin(), files.end());
    for (const std::string& name : files)
        Files.push_back(folder + name);
    Count += static_cast<int>(files.size());

    std::sort(subFolders.begin(), subFolders.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, id] : subFolders) {
        if (Stopped)
            return;
        // The chain holds only the folders on the path from the top to this one, because each
        // identity is popped after its recursion.
        if (std::find(chain.begin(), chain.end(), id) != chain.end())
            continue;
        chain.push_back(id);
        ScanFolder(folder + name + "/", chain);
        chain.pop_back();
    }
}
