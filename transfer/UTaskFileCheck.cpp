/*
 * Refuses files that cannot serve as a task before any settings are read from them, and each
 * refusal is a std::runtime_error naming the file. CheckTaskFileKind looks only at the path's
 * status. CheckTaskFile opens the file and repeats that check on the open descriptor. It then
 * reads at most MaxTaskFileSize bytes and rejects UTF-16 and UTF-32 marks, binary bytes, blank
 * content and a missing section, in that order. TaskFileSection picks the section to ask for from
 * the extension.
 */
#include "transfer/UTaskFileCheck.h"

#include "core/UStringUtils.h"
#include "core/UTextFileUtils.h"
#include "core/UIniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {
// Far above any task file; a larger file is not read.
constexpr off_t MaxTaskFileSize = 16 * 1024 * 1024;

// Every refusal ends here, so each message starts with "The task file "<path>" " and the problem
// completes the sentence.
[[noreturn]] void Refuse(const std::string& fileName, const std::string& problem)
{
    throw std::runtime_error("The task file \"" + fileName + "\" " + problem);
}

// Why a file of this status is no task file ("" when it may be one).
std::string KindProblem(const struct stat& info)
{
    if (!S_ISREG(info.st_mode))
        return "is not a regular file.";
    if (info.st_size > MaxTaskFileSize)
        return "is not a task file (" + std::to_string(info.st_size) + " bytes).";
    return std::string();
}

std::string ReadTaskBytes(const std::string& fileName)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO or device; such a file is then refused by
    // the kind check on the descriptor.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        Refuse(fileName, std::string("cannot be read: ") + std::strerror(errno) + ".");
    struct stat info {};
    std::string problem;
    std::string bytes;
    if (::fstat(fd, &info) != 0)
        problem = std::string("cannot be read: ") + std::strerror(errno) + ".";
    else
        problem = KindProblem(info);
    char buffer[1 << 14];
    // The limit is checked again while reading because the file can grow after fstat: a read that
    // would pass 16 MiB (16777216 bytes) stops the loop.
    while (problem.empty()) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            problem = std::string("cannot be read: ") + std::strerror(errno) + ".";
        else if (got == 0)
            break;
        else if (bytes.size() + static_cast<size_t>(got) > static_cast<size_t>(MaxTaskFileSize))
            problem = "is not a task file (more than " + std::to_string(MaxTaskFileSize) + " bytes).";
        else
            bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    // The descriptor is already closed when a refusal throws, whichever step failed.
    if (!problem.empty())
        Refuse(fileName, problem);
    return bytes;
}

void CheckByteOrderMark(const std::string& fileName, const std::string& bytes)
{
    const auto starts = [&](const char* mark, size_t size) { return bytes.compare(0, size, mark, size) == 0; };
    // UTF-32 is tested first because its little-endian mark FF FE 00 00 begins with the UTF-16
    // little-endian mark FF FE.
    if (starts("\xff\xfe\x00\x00", 4) || starts("\x00\x00\xfe\xff", 4))
        Refuse(fileName, "is UTF-32 text; task files are read as UTF-8: save it as UTF-8.");
    if (starts("\xff\xfe", 2) || starts("\xfe\xff", 2))
        Refuse(fileName, "is UTF-16 text; task files are read as UTF-8: save it as UTF-8.");
}

bool IsBinaryByte(unsigned char ch)
{
    // Bytes from 128 up pass, so UTF-8 text is never taken for binary.
    return ch == 0 || ch == 127 || (ch < 32 && ch != '\t' && ch != '\n' && ch != '\v' && ch != '\f' && ch != '\r');
}
}

std::string TaskFileSection(const std::string& fileName)
{
    const std::string ext = ExtractFileExt(fileName);
    // The extension is compared exactly as ExtractFileExt returns it.
    if (ext == ".ilt")
        return "Import";
    if (ext == ".elt")
        return "Export";
    return std::string();
}

void CheckTaskFileKind(const std::string& fileName)
{
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0)
        Refuse(fileName, std::string("cannot be read: ") + std::strerror(errno) + ".");
    const std::string problem = KindProblem(info);
    if (!problem.empty())
        Refuse(fileName, problem);
}

void CheckTaskFile(const std::string& fileName, const std::string& section)
{
    std::string bytes = ReadTaskBytes(fileName);
    CheckByteOrderMark(fileName, bytes);
    // The UTF-8 mark is dropped so that a file holding only the mark counts as empty.
    if (bytes.compare(0, 3, "\xef\xbb\xbf") == 0)
        bytes.erase(0, 3);
    for (const char ch : bytes)
        if (IsBinaryByte(static_cast<unsigned char>(ch)))
            Refuse(fileName, "is not a text file: it holds binary data.");
    if (TrimText(bytes).empty())
        Refuse(fileName, "is empty.");
    if (!section.empty() && !TIniFile(fileName).SectionExists(section))
        Refuse(fileName, "has no [" + section + "] section.");
}
