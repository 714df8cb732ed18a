// The field editor on large values: makes a database in a temporary folder
// with a random BLOB, a JPEG picture and three hostile SVG values (a 64 KB
// compressed one that unpacks to 63 MiB of empty groups, and two drawing 8
// inline 4000 x 4000 PNGs, of one bit and of 4 bytes a pixel; all made
// here), opens the field editor
// (offscreen unless a platform is chosen) on each, visits every tab, closes
// it, and reports per step the longest stretch in which the event loop was
// blocked and the resident memory before, at the peak and after. Then it
// opens the editor on a larger random value and closes it as soon as the
// hex view shows it (the first view of a value that is no text).
//
//   quillary_bench_field_editor [--tiny] [--blob-mib N] [--picture-side PIXELS] [--hex-mib N] [--tab NAME]
//
// --tab NAME visits only that tab (to tell which view holds what).
//
// The default is a 30 MiB random value, an 8000 x 8000 (64 megapixel) JPEG
// and a 200 MiB value for the hex view; --tiny makes them 256 KiB, 400 x 400
// and 1 MiB, and the inline pictures 400 x 400 (a smoke test: it fails only
// when a step fails, never on a figure).
#include "bench/BenchProcStatus.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbMemory.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/UDbScript.h"
#include "ui/fieldeditor/UBlobFieldEditor.h"
#include "ui/fieldeditor/UFieldEditForm.h"
#include "ui/sql/USqlDataSet.h"
#include "ui/viewparts/HostilePictures.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

long RssKiB()
{
    return StatusKiB("VmRSS:");
}

// Starts the peak (VmHWM) again from the present resident size.
void ResetPeak()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

long PeakKiB()
{
    return StatusKiB("VmHWM:");
}

double MiB(long kib)
{
    return static_cast<double>(kib) / 1024.0;
}

// Ticks every millisecond; the longest gap between two ticks is the
// longest stretch in which the event loop did not run.
class THeartbeat {
public:
    THeartbeat()
    {
        Timer.setInterval(1);
        Timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&Timer, &QTimer::timeout, [this] { Tick(); });
        Clock.start();
        Timer.start();
    }
    void Restart()
    {
        Tick();
        LongestGap = 0;
    }
    // The longest gap since Restart, the stretch up to now included.
    qint64 Longest() const { return std::max(LongestGap, Clock.elapsed() - Last); }
    void Tick()
    {
        const qint64 now = Clock.elapsed();
        LongestGap = std::max(LongestGap, now - Last);
        Last = now;
    }

private:
    QTimer Timer;
    QElapsedTimer Clock;
    qint64 Last = 0;
    qint64 LongestGap = 0;
};

// Lets the event loop run for a while (paints, timers).
void Settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// With --tab NAME only that tab is visited.
std::string OnlyTab;

struct TStep {
    std::string Value, Tab;
    qint64 BlockedMs = 0;
    long PeakKiB = 0;
};

struct TRun {
    std::string Value;
    long BeforeKiB = 0, PeakKiB = 0, AfterKiB = 0;
    qint64 ValueBytes = 0;
    std::vector<TStep> Steps;
    bool Failed = false;
};

QByteArray MakePicture(int side)
{
    QByteArray bytes;
    {
        // A picture that JPEG does not shrink to nothing: bands of colour
        // and noise.
        QImage image(side, side, QImage::Format_RGB32);
        QRandomGenerator random(42);
        for (int y = 0; y < side; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < side; ++x)
                line[x] = qRgb((x * 255) / side, (y * 255) / side, static_cast<int>(random.bounded(64)) + 96);
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 85);
    }
    return bytes;
}

QByteArray MakeRandom(qint64 size)
{
    QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
    QRandomGenerator random(7);
    random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes;
}

TRun OpenEditor(TSqlDataSet& dataSet, int row, const std::string& label, THeartbeat& heartbeat, bool everyTab)
{
    TRun run;
    run.Value = label;
    if (!dataSet.MoveTo(row)) {
        run.Failed = true;
        return run;
    }
    TBlobFieldEditor editor;
    editor.SetDataField("data");
    editor.SetCursor(&dataSet);
    TFieldEditForm* form = editor.GetEditForm();
    form->resize(688, 426);
    Settle(200);
    GiveBackFreedMemory();
    run.BeforeKiB = RssKiB();
    ResetPeak();

    // Opening: from Edit until the window's first turn of the event loop.
    TStep* current = nullptr;
    const auto begin = [&](const std::string& tab) {
        run.Steps.push_back({label, tab, 0, 0});
        current = &run.Steps.back();
        ResetPeak();
        heartbeat.Restart();
    };
    const auto end = [&] {
        current->BlockedMs = heartbeat.Longest();
        current->PeakKiB = PeakKiB();
        run.PeakKiB = std::max(run.PeakKiB, current->PeakKiB);
    };
    QTimer::singleShot(0, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window) {
            run.Failed = true;
            return;
        }
        Settle(300);
        end();
        auto* pages = window->findChild<QTabWidget*>("pgcData");
        if (!pages || pages->count() != 7)
            run.Failed = true;
        if (pages && !everyTab && pages->tabText(pages->currentIndex()) != QStringLiteral("Hex"))
            run.Failed = true;
        for (int i = 0; pages && everyTab && i < pages->count(); ++i) {
            if (!OnlyTab.empty() && pages->tabText(i).toStdString() != OnlyTab)
                continue;
            begin(pages->tabText(i).toStdString());
            pages->setCurrentIndex(i);
            Settle(300);
            end();
        }
        begin("(close)");
        window->close();
    });
    begin("(open)");
    try {
        editor.Edit();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", label.c_str(), e.what());
        run.Failed = true;
    }
    Settle(300);
    end();
    editor.SetCursor(nullptr);
    Settle(200);
    run.AfterKiB = RssKiB();
    return run;
}

}  // namespace

int main(int argc, char** argv)
{
    bool tiny = false;
    qint64 blobBytes = 30LL << 20;
    int side = 8000;
    qint64 hexBytes = 200LL << 20;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--tiny") {
            tiny = true;
            blobBytes = 256 << 10;
            side = 400;
            hexBytes = 1 << 20;
        } else if (arg == "--blob-mib" && i + 1 < argc) {
            blobBytes = std::atoll(argv[++i]) << 20;
        } else if (arg == "--tab" && i + 1 < argc) {
            OnlyTab = argv[++i];
        } else if (arg == "--hex-mib" && i + 1 < argc) {
            hexBytes = std::atoll(argv[++i]) << 20;
        } else if (arg == "--picture-side" && i + 1 < argc) {
            side = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--tiny] [--blob-mib N] [--picture-side PIXELS] [--hex-mib N] [--tab NAME]\n", argv[0]);
            return 2;
        }
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<TRun> runs;
    qint64 pictureBytes = 0;
    const quint32 inlineSide = tiny ? 400 : 4000;
    const QByteArray svgs[] = {EmptyGroupsSvgz(63LL << 20), SvgWithInlinePictures(8, CompactPng(inlineSide)),
                               SvgWithInlinePictures(8, CompactPng(inlineSide, true))};
    try {
        TDbConnection connection("SQLite");
        connection.SetDatabase(dir.filePath("values.db").toStdString());
        connection.SetSpecificOption("ForceCreateDatabase", "True");
        connection.Connect();
        {
            TDbScript script(&connection);
            script.SetSql("CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB)");
            script.Execute();
            TDbQuery insert(&connection);
            insert.SetSql("INSERT INTO t(id, data) VALUES (?1, ?2)");
            {
                const QByteArray random = MakeRandom(blobBytes);
                insert.BindInt64(1, 1);
                insert.BindBlob(2, random.constData(), static_cast<size_t>(random.size()));
                insert.Execute();
            }
            {
                const QByteArray picture = MakePicture(side);
                pictureBytes = picture.size();
                insert.BindInt64(1, 2);
                insert.BindBlob(2, picture.constData(), static_cast<size_t>(picture.size()));
                insert.Execute();
            }
            for (const QByteArray& svg : svgs) {
                insert.BindInt64(1, 4 + (&svg - svgs));
                insert.BindBlob(2, svg.constData(), static_cast<size_t>(svg.size()));
                insert.Execute();
            }
            {
                const QByteArray random = MakeRandom(hexBytes);
                insert.BindInt64(1, 3);
                insert.BindBlob(2, random.constData(), static_cast<size_t>(random.size()));
                insert.Execute();
            }
            insert.Unprepare();
        }
        GiveBackFreedMemory(connection.GetHandle());
        TSqlDataSet dataSet(&connection);
        dataSet.Open("select id, data from t order by id");
        THeartbeat heartbeat;
        char label[96];
        std::snprintf(label, sizeof label, "random %.1f MiB", MiB(static_cast<long>(blobBytes >> 10)));
        runs.push_back(OpenEditor(dataSet, 0, label, heartbeat, true));
        runs.back().ValueBytes = blobBytes;
        std::snprintf(label, sizeof label, "JPEG %dx%d (%.2f MiB)", side, side, MiB(static_cast<long>(pictureBytes >> 10)));
        runs.push_back(OpenEditor(dataSet, 1, label, heartbeat, true));
        runs.back().ValueBytes = pictureBytes;
        const char* svgLabels[] = {"SVG %.0f KiB compressed, 63 MiB of empty groups",
                                   "SVG %.0f KiB, 8 inline %u x %u PNGs of 1 bit a pixel",
                                   "SVG %.0f KiB, 8 inline %u x %u PNGs of 4 bytes a pixel"};
        for (int i = 0; i < 3; ++i) {
            std::snprintf(label, sizeof label, svgLabels[i], svgs[i].size() / 1024.0, inlineSide, inlineSide);
            runs.push_back(OpenEditor(dataSet, 3 + i, label, heartbeat, true));
            runs.back().ValueBytes = svgs[i].size();
        }
        std::snprintf(label, sizeof label, "random %.1f MiB, hex only", MiB(static_cast<long>(hexBytes >> 10)));
        runs.push_back(OpenEditor(dataSet, 2, label, heartbeat, false));
        runs.back().ValueBytes = hexBytes;
        dataSet.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    bool failed = false;
    std::printf("| value | tab | blocked (ms) | before (MiB) | peak (MiB) | after (MiB) |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const TRun& run : runs) {
        failed = failed || run.Failed;
        for (const TStep& step : run.Steps)
            std::printf("| %s | %s | %lld | %.0f | %.0f | |\n", step.Value.c_str(), step.Tab.c_str(),
                        static_cast<long long>(step.BlockedMs), MiB(run.BeforeKiB), MiB(step.PeakKiB));
        std::printf("| %s | whole showing | %lld | %.0f | %.0f | %.0f |\n", run.Value.c_str(),
                    static_cast<long long>(std::max_element(run.Steps.begin(), run.Steps.end(),
                                                            [](const TStep& a, const TStep& b) {
                                                                return a.BlockedMs < b.BlockedMs;
                                                            })->BlockedMs),
                    MiB(run.BeforeKiB), MiB(run.PeakKiB), MiB(run.AfterKiB));
    }
    std::printf("\n");
    for (const TRun& run : runs)
        std::printf("%s: peak %.0f MiB above before, %.0f MiB after closing%s\n", run.Value.c_str(),
                    MiB(run.PeakKiB - run.BeforeKiB), MiB(run.AfterKiB - run.BeforeKiB),
                    run.Failed ? " (FAILED)" : "");
    if (!tiny)
        std::printf("goals: no tab over 500 ms blocked; peak above before below the value's size plus the "
                    "picture's shown size (the SVG values: below the picture limit); after closing within 10 MiB "
                    "of before\n");
    return failed ? 1 : 0;
}
