// Stop in the SQL window against SQLite's own interrupt, side by side. For
// each statement, runs it in the SQL window (offscreen; the statement on its
// worker, as a user runs it) and presses Stop after a while, timing from the
// press until the window has ended the run; and runs the same statement on
// a plain connection in a thread of its own and calls sqlite3_interrupt
// after the same while, timing from the call until the statement has
// returned. The two sides alternate which goes first; medians are printed
// with their ratio and difference.
//
//   quillary_bench_stop [--rows N] [--runs R] [--stop-after MS] [--tiny] WORKDIR
//
// Cases: a recursive count (a query), an UPDATE of every row of a table of
// N rows (default 2,000,000; SQLite undoes it), a CREATE INDEX on it, and
// ">|" on a result whose next row comes after a long step.
#include "DbObjectsTestSupport.h"
#include "bench/BenchEventLoop.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UDbScript.h"
#include "ui/sql/USqlDataSet.h"
#include "ui/sql/USqlForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TCase {
    const char* Name;
    std::string Sql;
    // ">|" on the statement's result, not the statement itself.
    bool Jump = false;
};

void Execute(TDbConnection& connection, const std::string& sql)
{
    TDbScript script(&connection);
    script.SetSql(sql);
    script.Execute();
}

// Milliseconds from Stop to the end of the work in the window; negative
// when the work had ended before the stop.
double WindowStop(TSqlForm& form, const TCase& c, int stopAfterMs)
{
    form.SetSqlText(c.Sql);
    form.actRunSqlExecute();
    if (c.Jump) {
        RunEventLoopUntil([&] { return !form.IsWorking(); });
        form.findChild<QAction*>("nbLast")->trigger();
    }
    QElapsedTimer clock;
    clock.start();
    RunEventLoopUntil([&] { return !form.IsWorking() || clock.elapsed() >= stopAfterMs; });
    if (!form.IsWorking())
        return -1;
    QElapsedTimer stopping;
    stopping.start();
    form.findChild<QToolButton*>("tbStop")->click();
    RunEventLoopUntil([&] { return !form.IsWorking(); });
    return static_cast<double>(stopping.nsecsElapsed()) / 1e6;
}

// The same with sqlite3_interrupt on a connection of its own.
double InterruptStop(const std::string& file, const TCase& c, int stopAfterMs)
{
    TDbConnection connection("SQLite");
    connection.SetDatabase(file);
    connection.Connect();
    sqlite3* handle = connection.GetHandle();
    std::atomic<bool> done{false};
    std::atomic<bool> stepping{false};
    std::thread worker([&] {
        try {
            if (c.Jump) {
                // The rows the window has read when ">|" begins, then the
                // long step.
                TDbQuery query(&connection);
                query.SetSql(c.Sql);
                query.Open();
                for (int row = 1; row < 300 && !query.Eof(); ++row)
                    query.Next();
                stepping = true;
                while (!query.Eof())
                    query.Next();
            } else {
                stepping = true;
                Execute(connection, c.Sql);
            }
        } catch (const std::exception&) {
        }
        done = true;
    });
    while (!stepping)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < stopAfterMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (done) {
        worker.join();
        return -1;
    }
    QElapsedTimer stopping;
    stopping.start();
    TDbConnection::Interrupt(handle);
    worker.join();
    return static_cast<double>(stopping.nsecsElapsed()) / 1e6;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int rows = 2000000;
    int runs = 5;
    int stopAfterMs = 1000;
    std::string work;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc)
            rows = std::atoi(argv[++i]);
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (arg == "--stop-after" && i + 1 < argc)
            stopAfterMs = std::atoi(argv[++i]);
        else if (arg == "--tiny")
            rows = 20000, runs = 1, stopAfterMs = 100;
        else
            work = arg;
    }
    if (work.empty()) {
        std::fprintf(stderr, "usage: %s [--rows N] [--runs R] [--stop-after MS] [--tiny] WORKDIR\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    try {
        if (!QDir().mkpath(QString::fromStdString(work)))
            throw std::runtime_error("cannot make the folder " + work);
        const std::string file = work + "/stop.db";
        TDbConnection connection("SQLite");
        connection.SetDatabase(file);
        connection.SetSpecificOption("ForceCreateDatabase", "True");
        connection.Connect();
        TDbQuery count(&connection);
        count.SetSql("select count(*) from sqlite_schema where name = 'big'");
        count.Open();
        const bool made = count.GetInt64(0) > 0;
        count.Close();
        count.Unprepare();
        if (made) {
            TDbQuery rowsOf(&connection);
            rowsOf.SetSql("select count(*) from big");
            rowsOf.Open();
            if (rowsOf.GetInt64(0) != rows)
                Execute(connection, "drop table big; drop table slow; vacuum;");
        }
        Execute(connection,
                "create table if not exists big(id integer primary key, x integer, name text);"
                "create table if not exists slow(id integer primary key, x);");
        TDbQuery filled(&connection);
        filled.SetSql("select count(*) from big");
        filled.Open();
        if (filled.GetInt64(0) == 0) {
            filled.Close();
            Execute(connection,
                    "begin; with recursive k(i) as (select 1 union all select i + 1 from k where i < " +
                        std::to_string(rows) +
                        ") insert into big select i, i, hex(randomblob(12)) from k;"
                        "with recursive k(i) as (select 1 union all select i + 1 from k where i < 60000) "
                        "insert into slow select i, i * 2 from k; commit;");
        }
        filled.Close();
        filled.Unprepare();

        const std::vector<TCase> cases = {
            {"recursive count",
             "select count(*) from (with recursive c(x) as (select 1 union all select x + 1 from c where x < "
             "1000000000) select x from c)"},
            {"update every row", "update big set x = x + 1"},
            {"create index", "create index big_name on big(name, x)"},
            {"slow >|", "select id, x from slow where id <= 300 or (id % 60000) = length(hex(zeroblob(100000 + (id & 0)))) * 0",
             true},
        };
        TConnectionDBObjects objects(&connection, "SQLite", TConnectionDBObjects::ConnectionOnly);
        TSqlForm form(&objects);
        form.resize(1000, 700);
        form.show();

        std::printf("%-18s %14s %14s %7s %10s\n", "case", "window (ms)", "interrupt (ms)", "ratio", "diff (ms)");
        for (const TCase& c : cases) {
            std::vector<double> window, interrupt;
            for (int run = 0; run < runs; ++run) {
                const auto ours = [&] {
                    const double ms = WindowStop(form, c, stopAfterMs);
                    if (ms >= 0)
                        window.push_back(ms);
                };
                const auto theirs = [&] {
                    const double ms = InterruptStop(file, c, stopAfterMs);
                    if (ms >= 0)
                        interrupt.push_back(ms);
                };
                if (run % 2) {
                    theirs();
                    ours();
                } else {
                    ours();
                    theirs();
                }
            }
            const double w = Median(window);
            const double i = Median(interrupt);
            std::printf("%-18s %14.1f %14.1f %7.2f %10.1f   (%zu and %zu runs stopped)\n", c.Name, w, i,
                        i > 0 ? w / i : 0.0, w - i, window.size(), interrupt.size());
            std::fflush(stdout);
        }
        form.ReleaseData();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
