#pragma once
#include <string>

// Where a job reports to: writes lines to a log file. The base of the
// conversion outputers (TConvertOutputer and its log-file and on-screen
// subclasses). No operation throws: a log file that cannot be written gets
// its line on stderr instead, and the job goes on.
class TOutputer {
public:
    TOutputer() = default;
    virtual ~TOutputer() = default;
    TOutputer(const TOutputer&) = delete;
    TOutputer& operator=(const TOutputer&) = delete;

    // Binds the outputer to its source before a run.
    virtual void Prepare() = 0;
    // Resets a display before a run. Nothing in the base.
    virtual void Clear() {}
    // Appends "[yyyy-mm-dd hh.nn.ss.zzz] " + line + CR LF to the log file,
    // opening and closing it for this one line; nothing when no log file is
    // named. An override that also shows the line calls this one too.
    virtual void WriteLine(const std::string& line);

    const std::string& GetLogFileName() const { return LogFileName; }
    void SetLogFileName(const std::string& fileName) { LogFileName = fileName; }

private:
    std::string LogFileName;
};
