/*
 * Implements TFileFolder and TWholeFile on POSIX calls. Begin tries BeginUnnamed (an O_TMPFILE
 * file in the folder) and falls back to BeginNamed (a hidden O_EXCL file) when NoUnnamedFiles
 * comes back. Commit syncs when asked, then CommitUnnamed links the file in through LinkIn, or
 * CommitNamed renames the hidden file. Three atomic flags record what the file systems refused, so
 * later files skip failing attempts. Abandon closes the descriptor and unlinks any hidden name.
 */
#include "core/UWholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {
// Distinguishes the hidden files of one process.
std::atomic<unsigned> TempFileCounter{0};
}

std::atomic<bool> TWholeFile::UnnamedFilesUnsupported{false};
std::atomic<bool> TWholeFile::DescriptorLinkRefused{false};
std::atomic<bool> TWholeFile::UnnamedFilesLinked{false};

TFileFolder::TFileFolder(std::string path) : Path(std::move(path))
{
    // O_DIRECTORY makes a path that is no folder fail here, and its errno is kept for the first
    // Begin.
    Fd = ::open(Path.empty() ? "." : Path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    OpenError = Fd < 0 ? errno : 0;
}

TFileFolder::~TFileFolder()
{
    if (Fd >= 0)
        ::close(Fd);
}

std::string TFileFolder::PathOf(const std::string& name) const
{
    // "" with "a" gives "a"; "dir/" and "dir" both give "dir/a".
    if (Path.empty() || Path.back() == '/')
        return Path + name;
    return Path + "/" + name;
}

TWholeFile::~TWholeFile()
{
    Abandon();
}

// Folder is copied as a plain pointer; the moved-from object is left with no descriptor or hidden
// name, so its destructor removes nothing.
TWholeFile::TWholeFile(TWholeFile&& other) noexcept
    : Folder(other.Folder), Fd(std::exchange(other.Fd, -1)), TempPath(std::move(other.TempPath)),
      SyncOnCommit(other.SyncOnCommit)
{
    other.TempPath.clear();
}

TWholeFile& TWholeFile::operator=(TWholeFile&& other) noexcept
{
    if (this != &other) {
        // The current file, if any, is abandoned before the other's is taken over.
        Abandon();
        Folder = other.Folder;
        Fd = std::exchange(other.Fd, -1);
        TempPath = std::move(other.TempPath);
        other.TempPath.clear();
        SyncOnCommit = other.SyncOnCommit;
    }
    return *this;
}

int TWholeFile::Begin(const TFileFolder& folder, const std::string& fileName, mode_t mode)
{
    const int error = BeginUnnamed(folder, mode);
    // Any other error, including a folder that failed to open, is returned without trying the
    // named road.
    return error == NoUnnamedFiles ? BeginNamed(folder, fileName, mode) : error;
}

int TWholeFile::BeginUnnamed(const TFileFolder& folder, mode_t mode)
{
    Abandon();
    // Once unnamed files are known to be unsupported, no further O_TMPFILE attempt is made in this
    // process.
    if (UnnamedFilesUnsupported)
        return NoUnnamedFiles;
    Folder = &folder;
    if (folder.GetFd() < 0)
        return folder.GetOpenError();
    Fd = ::openat(folder.GetFd(), ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, mode);
    if (Fd >= 0)
        return 0;
    // These errnos are taken to mean that O_TMPFILE is unavailable here, and the flag stays set.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        UnnamedFilesUnsupported = true;
        return NoUnnamedFiles;
    }
    return errno;
}

int TWholeFile::BeginNamed(const TFileFolder& folder, const std::string& fileName, mode_t mode)
{
    Abandon();
    Folder = &folder;
    std::string path;
    // A new counter value is tried while the name is taken; O_NOFOLLOW refuses a symbolic link at
    // that name.
    do {
        path = NewTempPath(fileName);
        Fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    } while (Fd < 0 && errno == EEXIST);
    if (Fd < 0)
        return errno;
    TempPath = std::move(path);
    return 0;
}

std::string TWholeFile::NewTempPath(const std::string& fileName) const
{
    // Example: "a.bin" in process 1234 with counter 7 gives ".~a.bin.1234.7.tmp"; the name is cut
    // to its first 200 bytes.
    return Folder->PathOf(".~" + fileName.substr(0, 200) + "." + std::to_string(::getpid()) + "." +
                          std::to_string(TempFileCounter++) + ".tmp");
}

bool TWholeFile::WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may take fewer bytes than asked; the loop goes on with the rest.
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(done));
    }
    return true;
}

int TWholeFile::Write(std::string_view bytes)
{
    if (Fd < 0)
        return EBADF;
    return WriteAll(Fd, bytes) ? 0 : errno;
}

int TWholeFile::CloseFile()
{
    // Fd is cleared before close, so a later Abandon never closes the descriptor again, even when
    // close fails.
    const int fd = std::exchange(Fd, -1);
    return ::close(fd) == 0 ? 0 : errno;
}

void TWholeFile::Abandon()
{
    if (Fd >= 0)
        ::close(std::exchange(Fd, -1));
    if (!TempPath.empty())
        ::unlink(TempPath.c_str());
    TempPath.clear();
}

int TWholeFile::Commit(const std::string& fileName, const std::function<int(const std::string&)>& replaceCheck)
{
    if (Fd < 0)
        return EBADF;
    // The bytes are on the disk before a name leads to them.
    if (SyncOnCommit && ::fsync(Fd) != 0) {
        // errno is saved before Abandon's close and unlink can change it.
        const int error = errno;
        Abandon();
        return error;
    }
    return TempPath.empty() ? CommitUnnamed(fileName, replaceCheck) : CommitNamed(fileName, replaceCheck);
}

bool TWholeFile::LinkIn(int dirFd, const std::string& name) const
{
    // By descriptor where allowed (no walk through /proc), else through /proc.
    if (!DescriptorLinkRefused) {
        // AT_EMPTY_PATH links the descriptor itself; only ENOENT or EPERM leads on to the /proc
        // attempt.
        if (::linkat(Fd, "", dirFd, name.c_str(), AT_EMPTY_PATH) == 0) {
            UnnamedFilesLinked = true;
            return true;
        }
        if (errno != ENOENT && errno != EPERM)
            return false;
    }
    const std::string fdPath = "/proc/self/fd/" + std::to_string(Fd);
    if (::linkat(AT_FDCWD, fdPath.c_str(), dirFd, name.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    // Set after any /proc success, so later links go straight through /proc.
    DescriptorLinkRefused = true;
    UnnamedFilesLinked = true;
    return true;
}

int TWholeFile::CommitUnnamed(const std::string& fileName,
                              const std::function<int(const std::string&)>& replaceCheck)
{
    const int folderFd = Folder->GetFd();
    const std::string path = Folder->PathOf(fileName);
    std::string tempPath;
    // linkat never overwrites: EEXIST means a file of that name is already there.
    if (!LinkIn(folderFd, fileName)) {
        if (errno != EEXIST) {
            // No /proc to link through: the file system cannot do it here.
            const bool unsupported = errno == ENOENT;
            const int error = unsupported ? NoUnnamedFiles : errno;
            if (unsupported)
                UnnamedFilesUnsupported = true;
            Abandon();
            return error;
        }
        // An older file: the new one is linked under a hidden name, then
        // renamed over it.
        if (const int refused = replaceCheck ? replaceCheck(path) : 0; refused != 0) {
            Abandon();
            return refused;
        }
        for (;;) {
            tempPath = NewTempPath(fileName);
            // The hidden name is a full path, hence AT_FDCWD.
            if (LinkIn(AT_FDCWD, tempPath))
                break;
            if (errno != EEXIST) {
                const int error = errno;
                Abandon();
                return error;
            }
        }
    }
    // The descriptor is closed on every road; after a hidden link, rename replaces the old file in
    // one step.
    int error = CloseFile();
    if (error == 0 && !tempPath.empty() && ::rename(tempPath.c_str(), path.c_str()) != 0)
        error = errno;
    // On failure, whichever name now leads to the new file is removed, and the final name is left
    // as before.
    if (error != 0 && tempPath.empty())
        ::unlinkat(folderFd, fileName.c_str(), 0);
    else if (error != 0)
        ::unlink(tempPath.c_str());
    return error;
}

int TWholeFile::CommitNamed(const std::string& fileName, const std::function<int(const std::string&)>& replaceCheck)
{
    const std::string path = Folder->PathOf(fileName);
    int error = CloseFile();
    // replaceCheck is asked on every named commit, even when no file of that name exists.
    if (error == 0 && replaceCheck)
        error = replaceCheck(path);
    if (error == 0 && ::rename(TempPath.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(TempPath.c_str());
    TempPath.clear();
    return error;
}
