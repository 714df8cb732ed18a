// The HTML and picture views on hostile or large values (offscreen unless a
// platform is chosen): the time from handing the value to the view until it
// is painted, and the process's peak memory.
//
//   quillary_bench_views html MIB            an HTML value of MIB MiB of rows
//   quillary_bench_views inline COUNT W H    COUNT distinct inline PNG
//                                            pictures of W x H pixels, all
//                                            laid out ("Show all")
//   quillary_bench_views image FILE          a picture file in the Image view
#include "bench/BenchProcStatus.h"
#include "ui/fieldeditor/UFieldLink.h"
#include "ui/sql/UMemoryRecordCursor.h"
#include "ui/views/UAlterImageDBViewForm.h"
#include "ui/views/UHtmlDBViewForm.h"
#include "ui/viewparts/UImageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

QByteArray HtmlRows(qint64 bytes)
{
    const QByteArray row = "<p>Row with <b>bold</b> text and <i>italic</i> words, a <a href='#x'>link</a>.</p>\n";
    QByteArray html = "<html><body>";
    html.reserve(bytes + row.size());
    while (html.size() < bytes)
        html += row;
    return html + "</body></html>";
}

QByteArray InlinePictures(int count, int width, int height)
{
    QByteArray jpeg;
    {
        QImage picture(width, height, QImage::Format_Grayscale8);
        picture.fill(120);
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const QByteArray base64 = jpeg.toBase64();
    QByteArray html = "<html><body>";
    for (int i = 0; i < count; ++i)
        html += "<img src='data:image/png;n=" + QByteArray::number(i) + ";base64," + base64 + "'>";
    return html + "</body></html>";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s html MIB | inline COUNT W H | image FILE\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string mode = argv[1];
    QByteArray value;
    if (mode == "html") {
        value = HtmlRows(std::atoll(argv[2]) * 1024 * 1024);
    } else if (mode == "inline" && argc >= 5) {
        value = InlinePictures(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (mode == "image") {
        QFile file(QString::fromLocal8Bit(argv[2]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        value = file.readAll();
    } else {
        std::fprintf(stderr, "unknown mode %s\n", argv[1]);
        return 2;
    }
    const long before = PeakRssKiB();
    TMemoryRecordCursor cursor({{"ID", ftLargeint, false}, {"Value", mode == "image" ? ftBlob : ftMemo, false}}, true);
    cursor.AddRow({QByteArray("1"), value});
    TFieldLink link;
    link.SetCursor(&cursor);
    link.SetFieldName("Value");

    QElapsedTimer timer;
    timer.start();
    QString shown;
    if (mode == "image") {
        TAlterImageDBViewForm view;
        view.resize(700, 400);
        view.show();
        view.SetDataLink(&link);
        view.grab();
        const QSize decoded = view.ImageBox()->Image().size();
        shown = QStringLiteral("%1x%2 decoded %3x%4").arg(view.ImageBox()->FullSize().width())
                    .arg(view.ImageBox()->FullSize().height()).arg(decoded.width()).arg(decoded.height());
    } else {
        THtmlDBViewForm view;
        view.resize(700, 400);
        view.show();
        view.SetDataLink(&link);
        view.grab();
        shown = QStringLiteral("mode %1").arg(int(view.ShowChoice().Mode));
        if (mode == "inline") {
            view.ShowAll();
            view.grab();
            shown += QStringLiteral(", then all");
        }
    }
    const double seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    std::printf("value_bytes %lld\nshown %s\nshow_s %.3f\npeak_rss_before_kib %ld\npeak_rss_kib %ld\n",
                static_cast<long long>(value.size()), qPrintable(shown), seconds, before, PeakRssKiB());
    return 0;
}
