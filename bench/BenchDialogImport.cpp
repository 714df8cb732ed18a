// Runs the import task TASK into the database DB through the import dialog,
// the way a user starts it with "Import": the dialog's on-screen progress
// display follows the job (offscreen platform unless another is set). Prints
// the job's seconds; exit code 0 when every file was imported.
#include "app/UModules.h"
#include "db/UDBObjectProvider.h"
#include "db/USqliteDBDictionary.h"
#include "platform/sqlite/UDbConnection.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobImporter.h"
#include "transfer/ULobMerger.h"
#include "transfer/ULobObjectProvider.h"
#include "transfer/USessionManager.h"
#include "ui/jobs/ULobImportForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {
// One object serves as both providers for the import dialog. It wraps a SQLite connection opened
// directly; the logon and SQL executor are null.
class TBenchObjects : public TDBObjectProvider, public TLobObjectProvider {
public:
    explicit TBenchObjects(const char* database)
    {
        // Connecting in the constructor means a failure throws inside main's try, which prints the
        // error and exits with 1.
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
    std::unique_ptr<TLobImporter> CreateImporter() const override { return Setup(std::make_unique<TLobImporter>()); }
    std::unique_ptr<TLobExporter> CreateExporter() const override { return Setup(std::make_unique<TLobExporter>()); }
    std::unique_ptr<TLobMerger> CreateMerger() const override { return Setup(std::make_unique<TLobMerger>()); }

private:
    // Wires the engine the way the LOB factory does, but onto this object's own connection and
    // dictionary.
    template <class T>
    std::unique_ptr<T> Setup(std::unique_ptr<T> converter) const
    {
        converter->SetConnection(&Connection);
        converter->SetDictionary(&Dictionary);
        return converter;
    }
    // Mutable because the const getters and Setup hand out non-const pointers to these members.
    mutable TDbConnection Connection;
    mutable TSqliteDBDictionary Dictionary;
};
}

int main(int argc, char** argv)
{
    // Wrong usage exits with 2, kept apart from a failed import, which exits with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DB TASK\n", argv[0]);
        return 2;
    }
    // Must be set before QApplication is constructed, because Qt chooses its platform plugin then.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    InitProgramModules();
    // Stays 1 if anything in the try block throws.
    int exitCode = 1;
    try {
        TBenchObjects objects(argv[1]);
        TSessionManager sessionManager;
        // The same object is passed for both provider parameters.
        TLobImportForm form(&objects, &objects, &sessionManager);
        form.InitTables();
        form.LoadTask(argv[2]);
        form.show();
        QElapsedTimer timer;
        timer.start();
        // The time is read as soon as click returns, so it covers only the work click does before
        // returning.
        form.findChild<QPushButton*>(QStringLiteral("btnImport"))->click();
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        const QString summary = form.findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
        std::printf("%.3f %s\n", seconds, summary.toUtf8().constData());
        // Succeeds only when the message label is non-empty and does not contain "can not
        // convert". An empty label counts as failure.
        exitCode = summary.contains(QStringLiteral("can not convert")) || summary.isEmpty() ? 1 : 0;
        form.hide();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    DoneProgramModules();
    return exitCode;
}
