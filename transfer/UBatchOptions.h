#pragma once
// What a batch file is made of, its checks and its writing. A batch file is
// a POSIX shell script that runs one saved task unattended: it changes to
// the program's folder and starts the program without a window with the
// task file and a log file:
//
//   #!/bin/sh
//   cd '/opt/quillary/' || exit 1
//   './SqliteQuillary' task='/home/me/a.ilt' logfile='/home/me/a.log'
//
// Every path is single-quoted (an embedded ' written as '\''), so no
// character of a path can run a command or split an argument. Lines end
// with LF; the text is UTF-8. The file is made executable.
#include <string>

class TBatchOptions {
public:
    TBatchOptions();
    virtual ~TBatchOptions() = default;

    // The command-line key that names the task file: "session", or "task"
    // for task files.
    std::string Keyword = "session";
    std::string SessionFile;
    std::string LogFile;
    std::string BatchFile;
    // The message of the last failed Validate.
    std::string ErrorText;
    // The program the batch file starts (full path); the running program
    // unless set otherwise.
    std::string ProgramFile;

    // The first failing rule sets ErrorText and gives false: an empty task
    // file "Please enter sessoin file name.", an empty log file "Please
    // enter log file name.", an empty batch file "Please enter batch file
    // name.", a batch file that is the task file or the log file (writing it
    // would destroy that file).
    virtual bool Validate();
    // Creates the log file's folder when it is missing, then writes the
    // script (replacing the file) and makes it executable. A file that
    // cannot be written raises std::runtime_error naming it.
    virtual void WriteBatchFile();
    // A warning the user should read before relying on the batch file
    // (empty: none).
    virtual std::string GetWarning() const { return std::string(); }

    // The script's text for the fields.
    std::string GetBatchText() const;
};

// The text as one single-quoted shell word: 'it'\''s'.
std::string ShellQuote(const std::string& text);
// The task file name with its extension (that of the name behind the last
// "/") replaced by newExt; a name without extension gets newExt added.
std::string SuggestFileName(const std::string& taskFile, const std::string& newExt);
// The extension of batch files (".sh").
inline constexpr const char* BatchFileExt = ".sh";
