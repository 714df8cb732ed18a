#pragma once
// The command-line run of this program: logs on to the database, then runs
// the task file named by "task" or, without a task, the SQL script file named
// by "sql".
//
// The logon comes from the arguments when the name of any argument, lower-
// cased, contains "database" or "server" (values are not looked at: a task
// path holding the word "database" does not count); else from the section
// "SourceDB" of the task file.
//
// Lines of the logger "cmdline" (see TCmdLineProcessor for where they go):
//   a task file larger than a task    error "The task file "<path>" is not a
//   file can be, or no regular file   task file (<n> bytes)." before the
//                                     logon, from the file's size alone (it is
//                                     not read); Execute gives false
//   no logon argument, no "SourceDB"  error "Can not logon Source DB, no cmd
//                                     params, no ini values."
//   the logon raises                  error "Exception on logon.", error with
//                                     the message
//   task file missing                 error "task file: <path> not exists."
//   a task                            info <path>, then: error "invalid task
//                                     file." for an extension the session
//                                     object factory does not handle; error
//                                     "Exception on Execute Task.", error with
//                                     the message when setting up or running
//                                     the task raises (a task file that cannot
//                                     serve says why here: "The task file
//                                     <path> is empty.", see UTaskFileCheck.h);
//                                     the job's own lines come from its
//                                     outputer; a job ended by
//                                     SIGINT or SIGTERM (after its current
//                                     record, committed) ends with error "The
//                                     job was interrupted by SIGTERM after N
//                                     records (M failed); the records done are
//                                     kept."
//   a SQL script                      info "start execute sql.", info with the
//                                     script's text (key and password values
//                                     masked), or error "Exception on execute
//                                     sql: <message>", then info "end execute
//                                     sql."
// Execute answers whether the logon succeeded; Succeeded tells whether the
// logon and the task or script all succeeded, without a failed record.
#include "transfer/UCmdLineProcessor.h"

#include <string>

class TDBObjectProvider;

class TLobCmdLineProcessor : public TCmdLineProcessor {
public:
    // The program's DB object factory (not owned): its logon and connection.
    void SetDBObjectFactory(TDBObjectProvider* factory) { DBObjectFactory = factory; }

    // Logs on, then runs the task or the script; the result is the logon's.
    bool Process() override;
    // Logs on from the arguments or from the task file's "SourceDB"; true
    // when connected. Never raises: failures are logged.
    bool Logon();
    bool HasLogonParams() const;
    // True when the task file has a section of that name (letter case
    // ignored); false without a task file or when it is no file.
    bool TaskFileHasSection(const std::string& section) const;
    void RunTask();
    void RunSql();

    const std::string& GetTaskFile() const { return TaskFile; }
    const std::string& GetSqlFile() const { return SqlFile; }

private:
    // A file (not a folder) of that name exists.
    bool TaskFileExists() const;
    // Params without the arguments that have no "=".
    TStringList LogonParams() const;

    std::string TaskFile;
    std::string SqlFile;
    TDBObjectProvider* DBObjectFactory = nullptr;
};
