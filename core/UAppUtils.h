#pragma once
// Folders, file names and machine texts of the program, and the log-line
// writer shared by the file appender and the job outputers.
#include <string>

// Appends FormatLogLine(line) + CR LF to the file, opening and closing it for
// this one line. Throws std::runtime_error when the file cannot be opened or
// written.
void AppendLogLine(const std::string& fileName, const std::string& line);
// "[yyyy-mm-dd hh.nn.ss.zzz] " (the local time now) + line.
std::string FormatLogLine(const std::string& line);

// The per-user configuration folder ("SqliteQuillary" under the platform's
// per-user configuration location), with a trailing "/". Not created here.
std::string GetAppDataDir();
// Creates the configuration folder (mode 0700) when it is missing; returns
// false when it cannot be created.
bool EnsureAppDataDir();
std::string GetConfIniFileName();
std::string GetExceptionLogFileName();
std::string GetDocumentsDir();
std::string GetOSName();
char GetDecimalSeparator();
