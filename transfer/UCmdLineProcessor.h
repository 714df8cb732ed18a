#pragma once
// The window-less run of the program: reads the program's arguments, opens
// the run's log and hands over to Process (a subclass says what one run does).
//
// Arguments are "name=value" texts. A name is matched without regard to ASCII
// letter case and the first argument of a name wins; its value is everything
// after the first "=", without the bytes 0-32 around it. An argument without
// "=" stays in Params but is never a key.
//
// The log: the argument "logfile" names a file that receives the lines of the
// logger "cmdline" at info level and above, and the job's outputer lines,
// each as "[yyyy-mm-dd hh.nn.ss.zzz] " + line. Without a "logfile" argument
// (or with an empty one) the same lines go to stderr instead.
#include "core/UStringUtils.h"

#include <memory>
#include <string>

class TLogAppender;
class TLogger;
class TSessionObjectFactory;

class TCmdLineProcessor {
public:
    TCmdLineProcessor();
    // Takes the log appender off the logger "cmdline".
    virtual ~TCmdLineProcessor();
    TCmdLineProcessor(const TCmdLineProcessor&) = delete;
    TCmdLineProcessor& operator=(const TCmdLineProcessor&) = delete;

    // The factory that turns a task file into session, executor and outputer
    // (not owned).
    void SetSessionObjectFactory(TSessionObjectFactory* factory) { SessionObjectFactory = factory; }

    // The one entry point: ReadParams, then Process. An exception that
    // escapes either is logged at error level on "cmdline" and gives false.
    bool Execute();
    // Reads the program's arguments (TApp::GetArguments) into Params, takes
    // LogFile from "logfile" and adds the log appender to the logger
    // "cmdline". False, and nothing else done, without any argument.
    bool ReadParams();
    // What one run does; false in the base.
    virtual bool Process() { return false; }

    // Of the last Execute: true only when the run did everything it was asked
    // to, without any failure (the process exit code is 0 exactly then).
    bool Succeeded() const { return JobSucceeded; }

    const TStringList& GetParams() const { return Params; }
    const std::string& GetLogFile() const { return LogFile; }
    // The trimmed value of the first "name=value" argument of that name;
    // empty when there is none.
    std::string GetParamValue(const std::string& name) const;
    // The name of an argument (the text before its first "="); empty for an
    // argument without "=".
    static std::string ParamName(const std::string& param);

protected:
    TStringList Params;
    std::string LogFile;
    TSessionObjectFactory* SessionObjectFactory = nullptr;
    TLogger* Logger = nullptr;
    // On LogFile, or on stderr when there is no log file.
    std::unique_ptr<TLogAppender> FileAppender;
    // Set by Process: see Succeeded.
    bool JobSucceeded = false;

private:
    void RemoveAppender();
};
