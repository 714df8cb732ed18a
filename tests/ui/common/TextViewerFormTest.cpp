/*
 * Tests the read-only text viewer. ShowTextFile opens a modal window, so each case schedules a
 * zero timer that fires inside that window's loop, reads the title, text and read-only flag of the
 * "memLog" editor, and closes it. The design defaults are checked on a form built directly without
 * showing it.
 */
#include "TestSupport.h"

#include "ui/common/UTextViewerForm.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {
struct TShown {
    QString Title;
    QString Text;
    bool ReadOnly = false;
};

// Runs ShowTextFile and reads the modal window while it is open.
TShown ShowAndClose(const std::string& fileName, int maxLines)
{
    TShown shown;
    // The timer fires only once ShowTextFile's modal loop runs. With no modal window open, shown
    // stays empty and the case fails on its title.
    QTimer::singleShot(0, [&shown] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window)
            return;
        shown.Title = window->windowTitle();
        if (auto* memo = window->findChild<QPlainTextEdit*>("memLog")) {
            shown.Text = memo->toPlainText();
            shown.ReadOnly = memo->isReadOnly();
        }
        window->close();
    });
    ShowTextFile(fileName, maxLines);
    return shown;
}
}

TEST(TextViewerForm, ShowTextFileTitlesAndTexts)
{
    TTempDir dir;
    const std::string name = dir.File("run.bat");
    WriteWholeFile(name, "one \r\ntwo\t\r\nthree\r\nfour\r\nfive\r\n");
    const QString file = QString::fromStdString(name);
    const QString whole = "one \ntwo\t\nthree\nfour\nfive\n";
    // CRLF line ends read as LF. A cut at N lines, for example 2 of 5, trims the trailing blanks
    // of the lines it keeps, adds two empty lines and "...", and names the count in the title. A
    // count of 0, a negative count, or a count not below the file's 5 lines shows the whole text
    // with its blanks kept.
    const struct {
        int MaxLines;
        QString Title;
        QString Text;
    } cases[] = {
        {0, file, whole},
        {2, "The first 2 lines of " + file, "one\ntwo\n\n\n...\n"},
        {4, "The first 4 lines of " + file, "one\ntwo\nthree\nfour\n\n\n...\n"},
        {5, file, whole},
        {6, file, whole},
        {-1, file, whole},
    };
    for (const auto& c : cases) {
        const TShown shown = ShowAndClose(name, c.MaxLines);
        EXPECT_EQ(shown.Title, c.Title) << c.MaxLines;
        EXPECT_EQ(shown.Text, c.Text) << c.MaxLines;
        EXPECT_TRUE(shown.ReadOnly);
    }
    // A file that is not there throws before any window opens.
    EXPECT_THROW(ShowTextFile(dir.File("missing.bat"), 0), std::runtime_error);
}

TEST(TextViewerForm, DesignDefaults)
{
    TTextViewerForm form;
    EXPECT_EQ(form.windowTitle(), "Text");
    form.SetTitle("Title ü");
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Title ü"));
    auto* memo = form.findChild<QPlainTextEdit*>("memLog");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
}
