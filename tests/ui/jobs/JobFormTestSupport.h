#pragma once
// Helpers of the job-dialog tests: the database and large-object providers
// on a database file, a save dialog answered by the test (user services: the
// shared fake), and files to import.
#include "DbTestSupport.h"
#include "ui/common/FakeUserServices.h"

#include "db/UDBObjectProvider.h"
#include "db/USqliteDBDictionary.h"
#include "platform/sqlite/UDbConnection.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobImporter.h"
#include "transfer/ULobMerger.h"
#include "transfer/ULobObjectProvider.h"
#include "transfer/USessionSaver.h"

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The program's database objects on one database file.
class TTestDbObjects : public TDBObjectProvider {
public:
    explicit TTestDbObjects(const std::string& database)
    {
        Connection.SetProviderName("SQLite");
        Connection.SetDatabase(database);
        Connection.Connect();
        Dictionary.SetConnection(&Connection);
    }
    std::string GetDBType() const override { return "SQLite"; }
    TDBLogon* GetLogon() const override { return nullptr; }
    TDBDictionary* GetDictionary() const override { return &Dictionary; }
    TUniSqlExecutor* GetSqlExecutor() const override { return nullptr; }
    TDbConnection* GetConnection() const override { return &Connection; }

private:
    mutable TDbConnection Connection;
    mutable TSqliteDBDictionary Dictionary;
};

// A converter whose clock jumps a second per reading, so the record loop
// processes pending events after every record (where a test's timer acts).
template <class T>
class TEventEveryRecord : public T {
protected:
    double CurrentTick() const override { return Tick += 2000; }

private:
    mutable double Tick = 0;
};

// The engines on the test's connection; with EventsEveryRecord the loop
// processes events after each record.
class TTestLobObjects : public TLobObjectProvider {
public:
    explicit TTestLobObjects(TDBObjectProvider& db) : Db(db) {}
    bool EventsEveryRecord = false;

    std::unique_ptr<TLobImporter> CreateImporter() const override
    {
        return Setup<TLobImporter>();
    }
    std::unique_ptr<TLobExporter> CreateExporter() const override
    {
        return Setup<TLobExporter>();
    }
    std::unique_ptr<TLobMerger> CreateMerger() const override { return Setup<TLobMerger>(); }

private:
    template <class T>
    std::unique_ptr<T> Setup() const
    {
        std::unique_ptr<T> converter =
            EventsEveryRecord ? std::unique_ptr<T>(new TEventEveryRecord<T>) : std::make_unique<T>();
        converter->SetConnection(Db.GetConnection());
        converter->SetDictionary(Db.GetDictionary());
        return converter;
    }
    TDBObjectProvider& Db;
};

// The "Save Session" dialog answered by the test: accepts FileName (when not
// empty) after the dialog's own completion and check.
class TFakeSaveDialog : public TSessionSaveDialog {
public:
    std::string FileName;
    bool MakeBatch = false;
    int Shown = 0;
    std::vector<std::string> Descriptions;

    bool Execute(TSessionSaveRequest& request) override
    {
        ++Shown;
        Descriptions.push_back(request.Description);
        if (FileName.empty())
            return false;
        std::string name = FileName;
        if (!ValidateSessionFileName(name, request.DefaultExt).empty())
            return false;
        request.FileName = name;
        request.MakeBatch = MakeBatch;
        return true;
    }
};

// Runs the action at the first processing of events (inside the job's loop
// when the converter processes events after each record).
inline void AtNextEvents(std::function<void()> action)
{
    QTimer::singleShot(0, qApp, std::move(action));
}
