/*
 * Runs one command-line job. Process reads the task parameter, refuses a task file of the wrong
 * kind, and logs on from command-line parameters or the task file's SourceDB section. It then runs
 * either the task file through the session factory's executor or a plain SQL file. Process returns
 * only the logon's outcome, and the job's own result goes to JobSucceeded.
 */
#include "transfer/ULobCmdLineProcessor.h"

#include "db/UDBObjectProvider.h"
#include "core/ULogger.h"
#include "core/UIniFile.h"
#include "core/UTextFileUtils.h"
#include "db/UDBLogon.h"
#include "db/UUniSqlExecutor.h"
#include "platform/sqlite/USqlText.h"
#include "transfer/UConvertOutputer.h"
#include "transfer/UConvertStatus.h"
#include "transfer/UJobInterrupt.h"
#include "transfer/UOutputer.h"
#include "transfer/USessionExecutor.h"
#include "transfer/USessionObjectFactory.h"
#include "transfer/UTaskFileCheck.h"
#include "transfer/UTaskSession.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

bool TLobCmdLineProcessor::Process()
{
    TaskFile = GetParamValue("task");
    // A task file that cannot be one (a huge file, a device) is refused
    // before anything reads it, the logon's look for "SourceDB" included.
    if (TaskFileExists()) {
        try {
            CheckTaskFileKind(TaskFile);
        } catch (const std::exception& e) {
            Logger->Error(e.what());
            return false;
        }
    }
    const bool ok = Logon();
    if (ok) {
        if (!TaskFile.empty()) {
            RunTask();
        } else {
            SqlFile = GetParamValue("sql");
            if (!SqlFile.empty())
                RunSql();
        }
    }
    // This is true even when the task or SQL then failed; RunTask and RunSql set the job's own
    // result in JobSucceeded.
    return ok;
}

TStringList TLobCmdLineProcessor::LogonParams() const
{
    TStringList params;
    for (const std::string& param : Params)
        if (param.find('=') != std::string::npos)
            params.push_back(param);
    return params;
}

bool TLobCmdLineProcessor::Logon()
{
    try {
        if (!DBObjectFactory)
            throw std::runtime_error("There is no database logon to log on with.");
        TDBLogon* logon = DBObjectFactory->GetLogon();
        // Command-line logon parameters take precedence over the task file's SourceDB section.
        if (HasLogonParams())
            return logon->LogonFromParams(LogonParams());
        if (TaskFileHasSection("SourceDB"))
            return logon->LogonFromIni(TaskFile, "SourceDB");
        Logger->Error("Can not logon Source DB, no cmd params, no ini values.");
        return false;
    } catch (const std::exception& e) {
        Logger->Error("Exception on logon.");
        Logger->Error(e.what());
        return false;
    }
}

bool TLobCmdLineProcessor::HasLogonParams() const
{
    for (const std::string& param : Params) {
        const std::string name = LowerCaseAscii(ParamName(param));
        // A name such as "DatabaseName" lower-cases to "databasename", which contains "database",
        // so it counts as a logon parameter.
        if (name.find("database") != std::string::npos || name.find("server") != std::string::npos)
            return true;
    }
    return false;
}

bool TLobCmdLineProcessor::TaskFileExists() const
{
    std::error_code error;
    // The error_code overload gives false for a missing or unreadable path instead of throwing,
    // and a folder also gives false.
    return !TaskFile.empty() && std::filesystem::is_regular_file(std::filesystem::path(TaskFile), error);
}

bool TLobCmdLineProcessor::TaskFileHasSection(const std::string& section) const
{
    return TaskFileExists() && TIniFile(TaskFile).SectionExists(section);
}

void TLobCmdLineProcessor::RunTask()
{
    if (!TaskFileExists()) {
        Logger->Error("task file: " + TaskFile + " not exists.");
        return;
    }
    Logger->Info(TaskFile);
    if (!SessionObjectFactory || !SessionObjectFactory->CanHandle(TaskFile)) {
        Logger->Error("invalid task file.");
        return;
    }
    std::unique_ptr<TTaskSession> session;
    std::unique_ptr<TOutputer> outputer;
    std::unique_ptr<TSessionExecutor> executor;
    // SIGINT and SIGTERM end the job after its current record.
    const TJobInterruptGuard interruptGuard;
    bool ranToEnd = false;
    try {
        session = SessionObjectFactory->CreateSession(TaskFile);
        outputer = SessionObjectFactory->CreateOutputer(TaskFile, LogFile);
        executor = SessionObjectFactory->CreateExecutor(TaskFile);
        if (!session || !outputer || !executor)
            throw std::runtime_error("The task file " + TaskFile + " gives no job to run.");
        executor->SetSession(session.get());
        executor->SetOutputer(outputer.get());
        executor->SetRunMode(TRunMode::CommandLine);
        // ranToEnd stays false when creation or Execute raised.
        ranToEnd = executor->Execute();
        JobSucceeded = executor->LastRunSucceeded();
    } catch (const std::exception& e) {
        Logger->Error("Exception on Execute Task.");
        Logger->Error(e.what());
    }
    if (const int signal = JobInterruptSignal()) {
        JobSucceeded = false;
        std::string line = "The job was interrupted by " + JobSignalName(signal);
        // outputer is null when its creation failed, and dynamic_cast of a null pointer gives
        // null, so no counts are added. With counts the line reads, for example, "The job was
        // interrupted by SIGINT after 120 records (3 failed); the records done are kept."
        if (const auto* convert = dynamic_cast<const TConvertOutputer*>(outputer.get()); convert && convert->GetStatus())
            line += " after " + std::to_string(convert->GetStatus()->Processed) + " records (" +
                    std::to_string(convert->GetStatus()->Failed) + " failed)";
        line += ranToEnd ? "; the records done are kept." : ".";
        Logger->Error(line);
    }
    // The executor's converter holds the outputer's binding: it goes first.
    executor.reset();
    outputer.reset();
    session.reset();
}

void TLobCmdLineProcessor::RunSql()
{
    Logger->Info("start execute sql.");
    // sql is declared outside the try so the handler can mask secrets taken from it; it is still
    // empty when loading the file failed.
    std::string sql;
    try {
        TUniSqlExecutor executor;
        // RunSql is called only after a successful Logon, which requires DBObjectFactory, so it is
        // set here.
        executor.SetConnection(DBObjectFactory->GetConnection());
        sql = LoadTextFile(SqlFile);
        Logger->Info(MaskSecretsInSql(sql));
        executor.Execute(sql);
        JobSucceeded = true;
    } catch (const std::exception& e) {
        // SQLite's message may quote a piece of a key.
        Logger->Error("Exception on execute sql: " + MaskSecretsInMessage(e.what(), sql));
    }
    Logger->Info("end execute sql.");
}
