/*
 * Reads files whole, turns their bytes into CR LF text, and replaces files atomically.
 * LoadTextFile reads with ReadFileBytes; DecodeTextBytes then drops a byte-order mark found by
 * DetectBomOfBytes, decodes UTF-16 through Qt, splits with SplitTextLines and rejoins with
 * JoinTextLines. Writing goes from WriteStringToFile to SaveFileAtomically. That function resolves
 * a link, opens the folder and a TWholeFile, sets the mode, lets the caller write and commits,
 * raising std::runtime_error that names the file on each failure. The name helpers work on the
 * part behind the last "/".
 */
#include "core/UTextFileUtils.h"

#include "core/UTextConv.h"
#include "core/UTextEncodingDetect.h"
#include "core/UWholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {
// The caller has already cut off the mark; ConvertInitialBom turns a further leading FEFF into a
// character instead of skipping it.
std::string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    QStringDecoder decoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE,
                           QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return FromQ(text);
}
}

std::string ReadFileBytes(const std::string& fileName)
{
    QFile file(ToQ(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(FileOpenErrorText(fileName, FromQ(file.errorString())));
    std::string bytes;
    // Reads 64 KiB at a time until read answers 0 (end of file); a negative answer raises.
    char buffer[1 << 16];
    for (;;) {
        const qint64 got = file.read(buffer, sizeof buffer);
        if (got < 0)
            throw std::runtime_error(FileReadErrorText(fileName, FromQ(file.errorString())));
        if (got == 0)
            break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
}

// Example: "a\r\nb\n\nc" gives "a", "b", "", "c", while "a\n" gives only "a", because start equals
// the size after the last break.
void SplitTextLines(std::string_view text, TStringList& lines)
{
    lines.clear();
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n')
            continue;
        lines.emplace_back(text.substr(start, i - start));
        // A CR directly followed by LF is one break; a lone CR, or LF then CR, gives a break for
        // each.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
}

std::string JoinTextLines(const TStringList& lines)
{
    // Reserves every line's size plus 2 for its CR LF, so the appends do not reallocate; an empty
    // list gives an empty text.
    size_t size = 0;
    for (const std::string& line : lines)
        size += line.size() + 2;
    std::string text;
    text.reserve(size);
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string LoadTextFile(const std::string& fileName)
{
    return DecodeTextBytes(ReadFileBytes(fileName));
}

// Example: EF BB BF 78 gives "x\r\n"; FF FE 78 00 decodes to "x" and also gives "x\r\n". decoded
// owns the UTF-16 result, so body can view it until the split is done.
std::string DecodeTextBytes(std::string_view bytes)
{
    const std::string bom = DetectBomOfBytes(bytes.data(), bytes.size());
    std::string_view body(bytes);
    std::string decoded;
    if (bom == BomUtf8) {
        body.remove_prefix(3);
    } else if (bom == BomUnicode || bom == BomUnicodeBigEndian) {
        decoded = DecodeUtf16(body.substr(2), bom == BomUnicodeBigEndian);
        body = decoded;
    }
    TStringList lines;
    SplitTextLines(body, lines);
    return JoinTextLines(lines);
}

void SaveFileAtomically(const std::string& fileName, const std::function<void(TWholeFile&)>& write, bool ownerOnly)
{
    // A link is followed: its target is replaced and the link stays.
    std::string target = fileName;
    struct stat info {};
    const bool exists = ::stat(fileName.c_str(), &info) == 0;
    if (exists) {
        // Only an existing file is resolved; when realpath fails, the given name is used.
        if (char* resolved = ::realpath(fileName.c_str(), nullptr)) {
            target = resolved;
            std::free(resolved);
        }
    }
    // Example: "/tmp/a.txt" gives folder "/tmp/" and name "a.txt"; "a.txt" gives folder "" (the
    // working folder) and name "a.txt".
    const size_t slash = target.rfind('/');
    const TFileFolder folder(slash == std::string::npos ? std::string() : target.substr(0, slash + 1));
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    TWholeFile file;
    file.SetSyncOnCommit(true);
    // 0600 for ownerOnly; else the existing file's permission, set-id and sticky bits; else 0666
    // for a new file, less the umask.
    const mode_t mode = ownerOnly ? 0600 : exists ? (info.st_mode & 07777) : 0666;
    if (const int error = file.Begin(folder, name, mode); error != 0)
        throw std::runtime_error(FileOpenErrorText(fileName, std::strerror(error)));
    // Exactly these bits, whatever the umask, when they are given.
    if ((ownerOnly || exists) && ::fchmod(file.GetFd(), mode) != 0)
        throw std::runtime_error(FileWriteErrorText(fileName, std::strerror(errno)));
    // If the callback raises, the TWholeFile destructor abandons the unfinished file and the old
    // contents stay.
    write(file);
    if (const int error = file.Commit(name); error != 0)
        throw std::runtime_error(FileWriteErrorText(fileName, std::strerror(error)));
}

void SaveFileAtomically(const std::string& fileName, std::string_view bytes, bool ownerOnly)
{
    // The lambda captures by reference, which is enough because it runs only inside this call.
    SaveFileAtomically(
        fileName,
        [&](TWholeFile& file) {
            if (const int error = file.Write(bytes); error != 0)
                throw std::runtime_error(FileWriteErrorText(fileName, std::strerror(error)));
        },
        ownerOnly);
}

void WriteStringToFile(const std::string& text, const std::string& fileName)
{
    // Skipped without a message, so TryCreateEmptyFile answers an empty text for an empty name
    // too.
    if (fileName.empty())
        return;
    SaveFileAtomically(fileName, text, false);
}

std::string TryCreateEmptyFile(const std::string& fileName)
{
    try {
        WriteStringToFile(std::string(), fileName);
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

// Example: "dir.d/archive.tar.gz" gives ".gz"; "dir.d/file" gives "", because only the name part
// is searched.
std::string ExtractFileExt(const std::string& fileName)
{
    const std::string name = TextAfterLastChar(fileName, '/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return std::string();
    return name.substr(dot);
}

std::string ExtractFileNameWithoutExt(const std::string& fileName)
{
    std::string name = TextAfterLastChar(fileName, '/');
    const std::string ext = ExtractFileExt(name);
    if (!ext.empty())
        name.erase(name.find(ext), ext.size());
    return name;
}

std::string StripLeadingDot(const std::string& text)
{
    return !text.empty() && text.front() == '.' ? text.substr(1) : text;
}

void CreateNestedFolders(const std::string& path)
{
    // For "/a/b", the folders "/a" and then "/a/b" are tried.
    const TStringList pieces = SplitString(path, "/");
    std::string folder;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // An absolute path keeps its leading "/": its first piece is empty.
        folder = i == 0 ? pieces[0] : folder + "/" + pieces[i];
        if (folder.empty())
            continue;
        const QString name = ToQ(folder);
        // The isDir test skips existing folders; the mkdir result is ignored.
        if (!QFileInfo(name).isDir())
            QDir().mkdir(name);
    }
}
