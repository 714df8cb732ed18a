/*
 * Builds the program's per-user paths under the platform configuration location, and formats
 * timestamped log lines that are appended to a file one line at a time. Every file name is derived
 * anew from GetAppDataDir on each call, and nothing is cached. Only EnsureAppDataDir creates
 * folders on disk.
 */
#include "core/UAppUtils.h"

#include "core/UTextConv.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>

std::string FormatLogLine(const std::string& line)
{
    const std::string stamp =
        FromQ(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh.mm.ss.zzz")));
    std::string text;
    text.reserve(stamp.size() + line.size() + 5);
    text += '[';
    text += stamp;
    text += "] ";
    text += line;
    return text;
}

void AppendLogLine(const std::string& fileName, const std::string& line)
{
    if (fileName.empty())
        return;
    const std::string text = FormatLogLine(line) + "\r\n";
    std::FILE* file = std::fopen(fileName.c_str(), "ab");
    if (!file)
        throw std::runtime_error("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
    const size_t written = std::fwrite(text.data(), 1, text.size(), file);
    // errno is saved before fclose can overwrite it; the message then uses the write error when
    // the write fell short, else the close error.
    const int writeErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (written != text.size() || !closed)
        throw std::runtime_error("Cannot write file \"" + fileName + "\". " +
                                 std::strerror(written != text.size() ? writeErrno : errno));
}

std::string GetAppDataDir()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Falls back to ~/.config when Qt reports no writable configuration location.
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return FromQ(QDir::cleanPath(base)) + "/SqliteQuillary/";
}

bool EnsureAppDataDir()
{
    const std::string dir = GetAppDataDir();
    if (QDir().mkpath(ToQ(dir))) {
        ::chmod(dir.c_str(), 0700);
        return true;
    }
    return false;
}

std::string GetConfIniFileName()
{
    return GetAppDataDir() + "conf.ini";
}

std::string GetExceptionLogFileName()
{
    return GetAppDataDir() + "exception.log";
}

std::string GetDocumentsDir()
{
    return FromQ(QDir::homePath()) + "/Documents/";
}

std::string GetOSName()
{
    return "Linux64";
}

char GetDecimalSeparator()
{
    const QString separator = QLocale::system().decimalPoint();
    // Only a single ASCII character fits in a char; any other locale separator gives '.'.
    return separator.size() == 1 && separator.at(0).unicode() < 128 ? static_cast<char>(separator.at(0).unicode())
                                                                    : '.';
}
