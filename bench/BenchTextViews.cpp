// The field editor's text views on large values: for each view and value,
// the time SetDataLink holds the event loop (what the user waits for when
// the tab is switched), and for the rich view, which reads in steps, the
// longest single step and the time until the document is complete; where a
// view shows a part first, the time its "Show all" takes.
//
//   quillary_bench_text_views [TEXT-MIB] [RANDOM-MIB] [RTF-MIB]
//
// Defaults: a 2 MiB text of short lines, 30 MiB of random bytes, a 2 MiB
// RTF document of formatted paragraphs. Runs offscreen unless a platform
// is chosen.
#include "ui/sql/UMemoryRecordCursor.h"
#include "ui/fieldeditor/UFieldLink.h"
#include "ui/views/UJsonDBViewForm.h"
#include "ui/views/UMemoDBViewForm.h"
#include "ui/views/USimpleRichDBViewForm.h"
#include "ui/views/UXmlDBViewForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {
double Ms(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void Measure(const char* valueName, const QByteArray& value)
{
    TMemoryRecordCursor cursor({{"ID", ftLargeint, false}, {"Value", ftBlob, false}}, true);
    cursor.AddRow({QByteArray("1"), value});
    TFieldLink link;
    link.SetCursor(&cursor);
    link.SetFieldName("Value");
    const std::pair<const char*, std::function<TDBViewForm*()>> views[] = {
        {"Text", [] { return new TMemoDBViewForm(); }},
        {"Rich", [] { return new TSimpleRichDBViewForm(); }},
        {"Xml", [] { return new TXmlDBViewForm(); }},
        {"JSON", [] { return new TJsonDBViewForm(); }},
    };
    for (const auto& [name, create] : views) {
        std::unique_ptr<TDBViewForm> view(create());
        view->resize(688, 380);
        view->show();
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        view->SetDataLink(&link);
        QApplication::processEvents();
        const double blocked = Ms(timer);
        double longestStep = 0;
        if (auto* rich = dynamic_cast<TSimpleRichDBViewForm*>(view.get())) {
            while (rich->IsReading()) {
                QElapsedTimer step;
                step.start();
                QApplication::processEvents();
                longestStep = std::max(longestStep, Ms(step));
            }
        }
        const double complete = Ms(timer);
        // "Show all" where a view offers it: the user's own choice to wait.
        double showAll = 0;
        auto* button = view->findChild<QPushButton*>(QStringLiteral("btnShowAll"));
        if (button && button->isVisibleTo(view.get())) {
            QElapsedTimer all;
            all.start();
            button->click();
            QApplication::processEvents();
            showAll = Ms(all);
        }
        std::printf("%-8s %-5s %10lld bytes  blocked %8.1f ms  longest step %6.1f ms  complete %8.1f ms  show all %8.1f ms\n",
                    valueName, name, static_cast<long long>(value.size()), blocked, longestStep, complete, showAll);
        view->ClearView();
    }
}
}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const double textMiB = argc > 1 ? std::atof(argv[1]) : 2;
    const double randomMiB = argc > 2 ? std::atof(argv[2]) : 30;
    const double rtfMiB = argc > 3 ? std::atof(argv[3]) : 2;

    QByteArray text;
    while (text.size() < textMiB * 1024 * 1024)
        text += "The quick brown fox jumps over the lazy dog, a line of text 12345.\r\n";
    QByteArray random(static_cast<qsizetype>(randomMiB * 1024 * 1024), '\0');
    QRandomGenerator generator(1);
    for (char& byte : random)
        byte = static_cast<char>(generator.generate());
    QByteArray rtf("{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}");
    while (rtf.size() < rtfMiB * 1024 * 1024)
        rtf += "\\pard\\f0\\fs20 The quick {\\b brown} fox jumps over the {\\i lazy} dog, line 12345.\\par\r\n";
    rtf += "}";

    Measure("text", text);
    Measure("random", random);
    Measure("rtf", rtf);
    return 0;
}
