#pragma once
// A file written whole before it gets its name: a killed process, a full
// disk or a failed write never leaves a short file under the name, and an
// older file of that name stays as it was until the new one replaces it in
// one step.
//
// Where the file system allows it the file has no name while it is written
// (an unnamed file of its folder, O_TMPFILE) and is linked in under its name
// by Commit: one directory change for a new file. Elsewhere it is written as
// the hidden file ".~<name>.<process id>.<n>.tmp" beside its final name and
// renamed into place. Replacing an older file goes through such a name too
// (link, then rename over it). Abandon, and the destructor of a file not
// committed, remove what was written; a stray file is left only when the
// process is killed on the named road.
//
//   TFileFolder folder(path);
//   TWholeFile file;
//   int error = file.Begin(folder, "a.bin");
//   if (error == 0) error = file.Write(bytes);
//   if (error == 0) error = file.Commit("a.bin");
//
// The operations answer 0 or an errno value (a replaceCheck's own code is
// passed through), so that callers on worker threads build their messages.
// A file may be written on another thread than the one that began it, but
// one file is used by one thread at a time.
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

// A folder held open while files are made in it: each file is made and
// linked relative to it.
class TFileFolder {
public:
    // Opens the folder ("" is the working folder); a failure is kept in
    // OpenError and met by the first file begun in it.
    explicit TFileFolder(std::string path);
    ~TFileFolder();
    TFileFolder(const TFileFolder&) = delete;
    TFileFolder& operator=(const TFileFolder&) = delete;

    const std::string& GetPath() const { return Path; }
    int GetFd() const { return Fd; }
    int GetOpenError() const { return OpenError; }
    // Path + "/" + name, without doubling a "/" the path ends in.
    std::string PathOf(const std::string& name) const;

private:
    std::string Path;
    int Fd = -1;
    int OpenError = 0;
};

class TWholeFile {
public:
    // BeginUnnamed's and Commit's answer when the file system (or a missing
    // /proc) allows no unnamed file: begin the file again, on the named road.
    static constexpr int NoUnnamedFiles = -100;

    TWholeFile() = default;
    ~TWholeFile();
    TWholeFile(TWholeFile&& other) noexcept;
    TWholeFile& operator=(TWholeFile&& other) noexcept;
    TWholeFile(const TWholeFile&) = delete;
    TWholeFile& operator=(const TWholeFile&) = delete;

    // Starts a file in folder (which must outlive it) that is to be named
    // fileName: an unnamed file where possible, else the hidden named one.
    // mode: the permission bits of a new file (less the umask).
    int Begin(const TFileFolder& folder, const std::string& fileName, mode_t mode = 0666);
    // Only an unnamed file, for a file begun before its name is known;
    // NoUnnamedFiles when there are none here.
    int BeginUnnamed(const TFileFolder& folder, mode_t mode = 0666);
    bool IsOpen() const { return Fd >= 0; }
    // The open file, for writing it directly (as Write does).
    int GetFd() const { return Fd; }
    int Write(std::string_view bytes);
    // Writes every byte, going on after EINTR; false with errno set.
    static bool WriteAll(int fd, std::string_view bytes);
    // Flushes the file to the disk before it is named (settings files).
    void SetSyncOnCommit(bool sync) { SyncOnCommit = sync; }

    // Gives the file the name fileName in its folder and closes it. When a
    // file of that name may exist, replaceCheck (when given) is asked with
    // its path first: 0 lets the new file replace it, anything else is the
    // answer and nothing is replaced. On any error the new file is removed
    // and the name left as it was. NoUnnamedFiles: an unnamed file that
    // cannot be linked in here (removed too).
    int Commit(const std::string& fileName, const std::function<int(const std::string&)>& replaceCheck = {});
    // Closes and removes what was written; the name is untouched.
    void Abandon();

    // What this process has learnt about its file systems, kept for its
    // life (tests set the first two to take the other roads): unnamed files
    // cannot be made or linked; linking a file by its descriptor is refused
    // (it needs a capability), so files are linked through /proc; an unnamed
    // file has been linked in.
    static std::atomic<bool> UnnamedFilesUnsupported;
    static std::atomic<bool> DescriptorLinkRefused;
    static std::atomic<bool> UnnamedFilesLinked;

private:
    int BeginNamed(const TFileFolder& folder, const std::string& fileName, mode_t mode);
    // A new hidden name beside fileName in the folder.
    std::string NewTempPath(const std::string& fileName) const;
    // Links the unnamed file in under name (a name in the folder, or a path
    // when dirFd is AT_FDCWD); false with errno set.
    bool LinkIn(int dirFd, const std::string& name) const;
    int CommitUnnamed(const std::string& fileName, const std::function<int(const std::string&)>& replaceCheck);
    int CommitNamed(const std::string& fileName, const std::function<int(const std::string&)>& replaceCheck);
    // Closes the file (after a sync when asked); 0 or errno.
    int CloseFile();

    const TFileFolder* Folder = nullptr;
    int Fd = -1;
    // The hidden name of a file on the named road; empty for an unnamed one.
    std::string TempPath;
    bool SyncOnCommit = false;
};
