#pragma once
// Checks, before a task file is loaded, that it can serve as a task at all,
// so that a file that cannot says why instead of running with empty settings.
#include <string>

// The section a task file holds by its extension: "Import" for ".ilt",
// "Export" for ".elt"; empty for any other name.
std::string TaskFileSection(const std::string& fileName);

// Looks at the file without reading it: raises std::runtime_error naming the
// file when it does not exist, is not a regular file or is larger than a task
// file can be ("The task file "<path>" is not a task file (<n> bytes).").
// Run before anything reads a task file.
void CheckTaskFileKind(const std::string& fileName);

// The same check on the opened file, then reads it: raises std::runtime_error with a message
// that names the file and the problem when the file cannot be read, is empty (or blanks only), is UTF-16
// or UTF-32 text (marked by its byte-order mark: task files are UTF-8), holds
// binary data (a zero byte or a control character other than tab, line feed,
// vertical tab, form feed and carriage return), is larger than a task file
// can be, or has no section of that name (letter case ignored).
void CheckTaskFile(const std::string& fileName, const std::string& section);
