/*
 * Holds the options for a shell script that runs this program on a session file with a log file.
 * Validate checks that all three names are given and that the script is neither of the other two
 * files, setting ErrorText. GetBatchText builds the script from ProgramFile, Keyword and the two
 * names. WriteBatchFile creates the log folder, writes the script and makes it executable; it does
 * not call Validate.
 */
#include "transfer/UBatchOptions.h"

#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

TBatchOptions::TBatchOptions()
{
    // ProgramFile stays at its default when no QCoreApplication exists.
    if (QCoreApplication::instance())
        ProgramFile = FromQ(QCoreApplication::applicationFilePath());
}

namespace {
bool SameFile(const std::string& a, const std::string& b)
{
    // Comparing absolute paths makes a relative and an absolute name for the same file match.
    return QFileInfo(ToQ(a)).absoluteFilePath() == QFileInfo(ToQ(b)).absoluteFilePath();
}

// Adds execute permission wherever the file may be read.
void MakeExecutable(const std::string& fileName)
{
    QFile::Permissions permissions = QFile::permissions(ToQ(fileName));
    // Owner execute is always added; group and other get it only where they may read, so rw-r-----
    // becomes rwxr-x---.
    permissions |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    if (!QFile::setPermissions(ToQ(fileName), permissions))
        throw std::runtime_error(FileWriteErrorText(fileName, "Cannot make the file executable."));
}
}

bool TBatchOptions::Validate()
{
    if (SessionFile.empty())
        ErrorText = "Please enter sessoin file name.";
    else if (LogFile.empty())
        ErrorText = "Please enter log file name.";
    else if (BatchFile.empty())
        ErrorText = std::string("Please enter ") + "batch" + " file name.";
    else if (SameFile(BatchFile, SessionFile) || SameFile(BatchFile, LogFile))
        ErrorText = "Please choose a batch file other than the task file and the log file.";
    else {
        ErrorText.clear();
        return true;
    }
    return false;
}

std::string TBatchOptions::GetBatchText() const
{
    const QFileInfo program(ToQ(ProgramFile));
    std::string folder = FromQ(program.absolutePath());
    // A trailing slash is added only when missing, so "/opt/app" becomes "/opt/app/" and "/" stays
    // as it is.
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    // The script exits with 1 if it cannot enter the program's folder, then runs the program there
    // by its bare name.
    return "#!/bin/sh\n"
           "cd " + ShellQuote(folder) + " || exit 1\n" +
           ShellQuote("./" + FromQ(program.fileName())) + " " + Keyword + "=" + ShellQuote(SessionFile) +
           " logfile=" + ShellQuote(LogFile) + "\n";
}

void TBatchOptions::WriteBatchFile()
{
    const QString logFolder = QFileInfo(ToQ(LogFile)).absolutePath();
    if (!QFileInfo::exists(logFolder))
        CreateNestedFolders(FromQ(logFolder));
    SaveFileAtomically(BatchFile, GetBatchText(), false);
    MakeExecutable(BatchFile);
}

std::string ShellQuote(const std::string& text)
{
    // Each single quote closes the quoting, adds an escaped quote and reopens it: it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (const char ch : text) {
        if (ch == '\'')
            quoted += "'\\''";
        else
            quoted += ch;
    }
    return quoted + "'";
}

std::string SuggestFileName(const std::string& taskFile, const std::string& newExt)
{
    const std::string ext = ExtractFileExt(taskFile);
    // Drops as many trailing characters as the returned extension has, then appends newExt.
    return taskFile.substr(0, taskFile.size() - ext.size()) + newExt;
}
