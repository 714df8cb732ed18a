// The SQL window's jump to the last row on a large result: opens the SQL
// window (offscreen unless a platform is chosen) on the database, runs the
// statement, then triggers ">|" as a user would and reports the time until
// the grid stands on the last row, the rows read and the process's peak
// memory. While the rows are read the event loop is watched: the longest
// gap between two of its turns is reported too.
//
// With --wait-key the window waits for a person's (or xdotool's) Ctrl+End
// in the grid instead and reports when the grid stands on the last row; it
// stays open until it is ended. bench/grid_jump_x11.sh times it from
// outside as it times another program.
//
//   quillary_bench_grid_jump [--wait-key] DATABASE SQL
#include "bench/BenchEventLoop.h"
#include "bench/BenchProcStatus.h"
#include "db/UDBObjectProvider.h"
#include "db/USqliteDBDictionary.h"
#include "db/UUniSqlExecutor.h"
#include "platform/sqlite/UDbConnection.h"
#include "ui/sql/USqlDataSet.h"
#include "ui/sql/USqlForm.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class TBenchObjects : public TDBObjectProvider {
public:
    explicit TBenchObjects(TDbConnection* connection) : Connection(connection)
    {
        Dictionary.SetConnection(connection);
        Executor.SetConnection(connection);
    }
    std::string GetDBType() const override { return "SQLite"; }
    TDBLogon* GetLogon() const override { return nullptr; }
    TDBDictionary* GetDictionary() const override { return &Dictionary; }
    TUniSqlExecutor* GetSqlExecutor() const override { return &Executor; }
    TDbConnection* GetConnection() const override { return Connection; }

private:
    TDbConnection* Connection;
    mutable TSqliteDBDictionary Dictionary;
    mutable TUniSqlExecutor Executor;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool waitKey = argc > 1 && std::string(argv[1]) == "--wait-key";
    if (waitKey) {
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s [--wait-key] DATABASE SQL\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    try {
        TDbConnection connection("SQLite");
        connection.SetDatabase(argv[1]);
        connection.Connect();
        TBenchObjects objects(&connection);
        TSqlForm form(&objects);
        form.setWindowTitle("SQL window jump bench");
        form.resize(1000, 700);
        form.show();
        form.SetSqlText(argv[2]);
        form.actRunSqlExecute();
        RunEventLoopUntil([&form] { return !form.IsWorking(); });
        // As a user would: the jump comes after the count of the records
        // was shown (it runs in the background and would share the disk).
        RunEventLoopUntil([&form] { return !form.GetStatusText().startsWith("counting records"); }, 60000);

        TSqlDataSet* dataSet = form.GetDataSet();
        auto* grid = form.findChild<QTableView*>("grdData");
        if (waitKey) {
            grid->setFocus();
            grid->setCurrentIndex(dataSet->index(0, 0));
            // The time is taken from outside; this tells that the grid got there.
            QTimer poll;
            poll.setInterval(5);
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (form.IsFetching() || !dataSet->IsFetchedAll() || dataSet->rowCount() == 0 ||
                    grid->currentIndex().row() != dataSet->rowCount() - 1)
                    return;
                poll.stop();
                std::printf("rows %d\nrows_read %d\npeak_rss_kib %ld\n", dataSet->rowCount(),
                            dataSet->GetFetchedCount(), PeakRssKiB());
                std::fflush(stdout);
            });
            poll.start();
            QApplication::exec();
            form.ReleaseData();
            return 0;
        }

        QAction* last = form.findChild<QAction*>("nbLast");
        if (!last)
            throw std::runtime_error("the SQL window has no \">|\"");
        QElapsedTimer turns;
        qint64 longestGap = 0;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, turns.restart());
        });
        QElapsedTimer timer;
        timer.start();
        turns.start();
        watch.start();
        last->trigger();
        // The rows are read on the worker; the window's loop runs meanwhile.
        RunEventLoopUntil([&form] { return !form.IsWorking(); });
        watch.stop();
        longestGap = std::max(longestGap, turns.elapsed());  // since the last turn
        const double toEnd = static_cast<double>(timer.elapsed()) / 1000.0;
        std::printf("rows %d\nrows_read %d\ncurrent_row %d\ngrid_row %d\njump_s %.3f\nlongest_gap_ms %lld\n"
                    "peak_rss_kib %ld\n",
                    dataSet->rowCount(), dataSet->GetFetchedCount(), dataSet->GetCurrentRow(),
                    grid ? grid->currentIndex().row() : -1, toEnd, static_cast<long long>(longestGap), PeakRssKiB());
        form.ReleaseData();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
