// The SQL window's grid on a large table: opens the statement in the grid's
// data set under a table view (offscreen unless a platform is chosen),
// reports the time until the first rows are shown, then scrolls the view to
// its end as a user dragging down would (the view asks for more rows each
// time it reaches the bottom), reads the last row's large object, and
// reports the time and the process's peak memory.
//
//   quillary_bench_grid DATABASE SQL [LOB-COLUMN]
#include "bench/BenchProcStatus.h"
#include "platform/sqlite/UDbConnection.h"
#include "ui/sql/USqlDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTableView>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE SQL [LOB-COLUMN]\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    try {
        TDbConnection connection("SQLite");
        connection.SetDatabase(argv[1]);
        connection.Connect();

        QElapsedTimer timer;
        timer.start();
        TSqlDataSet dataSet(&connection);
        QTableView view;
        view.setModel(&dataSet);
        view.resize(900, 600);
        view.show();
        dataSet.Open(argv[2]);
        QApplication::processEvents();
        const double firstRows = static_cast<double>(timer.elapsed()) / 1000.0;
        const int counted = dataSet.GetRecordCount();

        timer.restart();
        QScrollBar* bar = view.verticalScrollBar();
        while (dataSet.canFetchMore(QModelIndex())) {
            const int before = dataSet.rowCount();
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            if (dataSet.rowCount() == before)
                dataSet.fetchMore(QModelIndex());
        }
        view.scrollToBottom();
        QApplication::processEvents();
        const int rows = dataSet.rowCount();
        long long lobBytes = -1;
        if (argc > 3 && rows > 0 && dataSet.MoveTo(rows - 1)) {
            const int field = dataSet.FindField(argv[3]);
            if (field >= 0)
                lobBytes = dataSet.GetValue(field).size();
        }
        const double toEnd = static_cast<double>(timer.elapsed()) / 1000.0;
        std::printf("rows %d\ncounted %d\nfirst_rows_s %.3f\nscroll_to_end_s %.3f\nlast_lob_bytes %lld\npeak_rss_kib %ld\n",
                    rows, counted, firstRows, toEnd, lobBytes, PeakRssKiB());
        dataSet.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
