#include "ui/common/UAccessibleNames.h"
#include "ui/common/FakeUserServices.h"
#include "ui/report/TestHttpServer.h"
#include "TestSupport.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "core/UDebugHelper.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "ui/report/UExceptionReportDlg.h"
#include "ui/report/UScreenshot.h"

#include <QElapsedTimer>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QAccessible>
#include <QLabel>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

class ExceptionReport : public ::testing::Test {
protected:
    // Deleting conf.ini first leaves every setting at its default except the report server written
    // next. Clearing the log before writing lets tests look for exactly these two lines.
    ExceptionReport()
    {
        QFile::remove(QString::fromStdString(GetAppDataDir() + "conf.ini"));
        WriteAppSetting(AppSettingReportServer, Server.Address());
        TDebugHelper::ClearLog();
        // This line gives the send tests a key value that must never appear in a posted body and
        // must be shown masked.
        TLog::Global()->Debug("PRAGMA key = 'TopSecret'; select 1");
        TLog::Global()->Debug("a line of the debug log");
    }
    // Deleting the file again keeps this fixture's server address out of whatever test runs next.
    ~ExceptionReport() override { QFile::remove(QString::fromStdString(GetAppDataDir() + "conf.ini")); }

    // A small picture to send.
    std::string Screenshot()
    {
        // The name shot.jpg is what the send test expects as the filename of the multipart
        // screenshot part.
        const std::string file = Dir.File("shot.jpg");
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // Only a readable image file is needed; its size, colour and quality 70 are not checked
        // anywhere.
        image.save(QString::fromStdString(file), "JPG", 70);
        return file;
    }

    TTempDir Dir;
    // Members are built before the constructor body runs, so the server is already listening when
    // its address is written to the settings.
    TTestHttpServer Server;
    // User.Messages collects what the dialog tells the user, which tests compare to success or
    // failure notices.
    TFakeUserServices User{mbYes};
};

// Only the first rule that holds decides the heading. The "Access violation" match is
// case-sensitive, so the lower-case message passes through unchanged. "data-access:" anywhere in
// the message, even after a prefix, gives Database Error. The client library case appends an
// install hint after a blank line.
TEST(ExceptionReportHeading, FirstRuleThatHolds)
{
    const struct {
        const char* Message;
        const char* Heading;
    } cases[] = {
        {"Assertion failure in x.cpp", "Assertion failure"},
        {"Access violation at address 0040", "Memory Error"},
        {"access violation at address 0040", "access violation at address 0040"},
        {"data-access: no such table: t", "Database Error"},
        {"Cannot open: data-access: disk I/O error", "Database Error"},
        {"Cannot load client library libmongoc-1.0",
         "Cannot load client library libmongoc-1.0\r\n\r\nYou need to install the MongoDB C Driver."},
        {"plain message", "plain message"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TExceptionReportDlg::HeadingOf(c.Message), c.Heading) << c.Message;
}

// A short heading alone does not say what went wrong: the message follows
// it in the memo (a wrong password, a read-only file, a CHECK constraint).
TEST(ExceptionReportHeading, TheMemoShowsTheHeadingThenTheMessage)
{
    // The memo is the heading, a blank line made of two CRLFs, then the message. When the heading
    // already is the message, or already contains it as in the library case, the text appears
    // once. An empty message gives an empty memo.
    const struct {
        const char* Message;
        const char* Memo;
    } cases[] = {
        {"data-access: file is not a database", "Database Error\r\n\r\ndata-access: file is not a database"},
        {"data-access: attempt to write a readonly database",
         "Database Error\r\n\r\ndata-access: attempt to write a readonly database"},
        {"data-access: CHECK constraint failed: n > 0", "Database Error\r\n\r\ndata-access: CHECK constraint failed: n > 0"},
        {"Access violation at address 0040", "Memory Error\r\n\r\nAccess violation at address 0040"},
        {"Assertion failure", "Assertion failure"},
        {"Cannot load client library libmongoc-1.0",
         "Cannot load client library libmongoc-1.0\r\n\r\nYou need to install the MongoDB C Driver."},
        {"plain message", "plain message"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TExceptionReportDlg::MemoTextOf(c.Message), c.Memo) << c.Message;
}

// Writing 200 more lines makes the log taller than its viewport, so the scroll bar has a range to
// be at the end of.
TEST_F(ExceptionReport, TheLogOpensAtItsNewestLine)
{
    for (int i = 0; i < 200; ++i)
        TLog::Global()->Debug("log line " + std::to_string(i));
    TExceptionReportDlg dialog;
    dialog.show();
    // Processing events lets the shown dialog lay out and scroll before the bar is read.
    QCoreApplication::processEvents();
    auto* log = dialog.findChild<QPlainTextEdit*>(QStringLiteral("MemLog"));
    ASSERT_NE(log, nullptr);
    const QScrollBar* bar = log->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    // The point 4 pixels above the viewport's bottom edge falls inside the last visible line,
    // which must be the last one written.
    const QTextBlock lastShown = log->cursorForPosition(QPoint(4, log->viewport()->height() - 4)).block();
    EXPECT_TRUE(lastShown.text().contains(QStringLiteral("log line 199"))) << lastShown.text().toStdString();
    dialog.hide();
}

TEST_F(ExceptionReport, SendPostsTheFieldsThenTheScreenshotAndClearsTheLog)
{
    TExceptionReportDlg dialog;
    // The key in the message, together with the key in the log from the fixture, must both be
    // stripped from the posted body.
    dialog.SetMessage("Access violation; PRAGMA key = 'TopSecret'");
    dialog.SetScreenshotFile(Screenshot());
    dialog.FillFormFields();
    dialog.SendReport();

    ASSERT_EQ(Server.Requests.size(), 1);
    const TTestHttpRequest& request = Server.Requests[0];
    EXPECT_EQ(request.Method, "POST");
    EXPECT_EQ(request.Target, "/report_exception.php");
    EXPECT_THAT(request.ContentType, HasSubstr("multipart/form-data"));
    const std::string body = request.Body.toStdString();
    // The plain fields in order, then the file part.
    const char* order[] = {"name=\"app_name\"", "name=\"os_version\"", "name=\"app_version\"", "name=\"info\"",
                           "name=\"msg\"", "name=\"log\"", "name=\"screenshot\"; filename=\"shot.jpg\""};
    // Each part is searched for from the previous part's position, so a part that is missing or
    // out of order makes find return npos and fails the assertion.
    size_t at = 0;
    for (const char* part : order) {
        const size_t found = body.find(part, at);
        ASSERT_NE(found, std::string::npos) << part;
        at = found;
    }
    // The application name is expected in the app_name field.
    EXPECT_THAT(body, HasSubstr("SqliteQuillary"));
    EXPECT_THAT(body, HasSubstr("a line of the debug log"));
    EXPECT_THAT(body, Not(HasSubstr("TopSecret")));
    EXPECT_TRUE(dialog.IsSent());
    // A successful send that included the log clears the debug log.
    EXPECT_THAT(TDebugHelper::GetLog(), Not(HasSubstr("a line of the debug log")));
}

// With no screenshot and the log box unticked there is no file or log part, so the body is a
// url-encoded form, and the space in the message becomes %20.
TEST_F(ExceptionReport, WithoutScreenshotOrLogTheFormIsUrlEncoded)
{
    TExceptionReportDlg dialog;
    dialog.SetMessage("plain message");
    dialog.SetScreenshotFile(std::string());
    dialog.findChild<QCheckBox*>(QStringLiteral("ChkLog"))->setChecked(false);
    dialog.FillFormFields();
    dialog.SendReport();

    ASSERT_EQ(Server.Requests.size(), 1);
    EXPECT_EQ(Server.Requests[0].ContentType, "application/x-www-form-urlencoded");
    const std::string body = Server.Requests[0].Body.toStdString();
    // rfind with position 0 returns 0 only when the body starts with this text, so the fields must
    // begin with app_name.
    EXPECT_EQ(body.rfind("app_name=SqliteQuillary&os_version=", 0), 0u) << body;
    EXPECT_THAT(body, HasSubstr("&msg=plain%20message"));
    EXPECT_THAT(body, Not(HasSubstr("log=")));
    EXPECT_THAT(body, Not(HasSubstr("screenshot")));
    // The log was not sent, so it stays.
    EXPECT_THAT(TDebugHelper::GetLog(), HasSubstr("a line of the debug log"));
}

// Status 500 makes the test server answer with an error. The report is not marked sent, the log
// stays, and the single message to the user names the status code.
TEST_F(ExceptionReport, AFailedSendKeepsTheLogAndSaysWhy)
{
    Server.Status = 500;
    TExceptionReportDlg dialog;
    dialog.SetMessage("plain message");
    dialog.FillFormFields();
    dialog.SendReport();
    EXPECT_FALSE(dialog.IsSent());
    EXPECT_THAT(TDebugHelper::GetLog(), HasSubstr("a line of the debug log"));
    ASSERT_EQ(User.Messages.size(), 1u);
    EXPECT_THAT(User.Messages[0], HasSubstr("500"));
}

// An empty server setting disables OK, and SendReport called directly still makes no request.
TEST_F(ExceptionReport, NoServerNoRequest)
{
    WriteAppSetting(AppSettingReportServer, "");
    TExceptionReportDlg dialog;
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"))->isEnabled());
    dialog.SetMessage("plain message");
    dialog.FillFormFields();
    dialog.SendReport();
    EXPECT_TRUE(Server.Requests.isEmpty());
    EXPECT_FALSE(dialog.IsSent());
}

TEST_F(ExceptionReport, TheReportShowsTheHeadingAndAScreenshotOfTheWindow)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("work"));
    window.resize(200, 100);
    window.show();
    QApplication::setActiveWindow(&window);
    // Removing any older screenshot makes the width check below prove that this run wrote a new
    // one.
    QFile::remove(QString::fromStdString(GetAppDataDir() + "screenshot.jpg"));

    std::string heading;
    std::string announced;
    bool screenshotTicked = false;
    // The timer fires inside the modal loop of ShowExceptionReportDialog. The lambda copies what
    // it reads into locals that are checked after that call returns.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Error Message"));
        // The heading and the cause are told to a screen reader on opening.
        QApplication::setActiveWindow(dialog);
        // The screen reader announcement may come after the dialog opens, so events are processed
        // in 20 ms slices for up to 3000 ms.
        QElapsedTimer waited;
        waited.start();
        while (AnnouncedText(dialog).isEmpty() && waited.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        announced = AnnouncedText(dialog).toStdString();
        heading = dialog->findChild<QPlainTextEdit*>(QStringLiteral("memMessage"))->toPlainText().toStdString();
        screenshotTicked = dialog->findChild<QCheckBox*>(QStringLiteral("ChkScreenshot"))->isChecked();
        // Clicking OK sends the report and closes the dialog, which ends the modal loop.
        dialog->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    ShowExceptionReportDialog("data-access: no such table: t; PRAGMA key = 'TopSecret'");

    // The shown memo breaks lines with a plain \n, unlike the \r\n of MemoTextOf, and the key
    // value is replaced by '***'.
    EXPECT_EQ(heading, "Database Error\n\ndata-access: no such table: t; PRAGMA key = '***'");
    // The announcement joins the heading and the message with a single space.
    EXPECT_EQ(announced, "Database Error data-access: no such table: t; PRAGMA key = '***'");
    EXPECT_TRUE(screenshotTicked);
    // A width above 0 means the active window's screenshot was saved as a readable image in the
    // app data directory.
    EXPECT_TRUE(QImage(QString::fromStdString(GetAppDataDir() + "screenshot.jpg")).width() > 0);
    ASSERT_EQ(Server.Requests.size(), 1);
    EXPECT_THAT(Server.Requests[0].Body.toStdString(), HasSubstr("no such table: t"));
    EXPECT_EQ(User.Messages, std::vector<std::string>{"Thanks for your report."});
}

// "Report error and search the solution" sends the report: with a server it
// is a link reached by Tab and used by Enter or Space; without one it does
// nothing, so it is plain text that Tab passes by.
TEST_F(ExceptionReport, TheReportLinkIsReachedByTabAndUsedByKeyOnlyWithAServer)
{
    InstallAccessibleNames();
    const struct {
        bool Server;
        Qt::Key Key;
    } cases[] = {{true, Qt::Key_Return}, {true, Qt::Key_Space}, {false, Qt::Key_Return}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Server ? "server, key " : "no server, key ") + std::to_string(c.Key));
        // The server and settings are shared by all iterations, so both the setting and the
        // recorded requests are reset per case.
        WriteAppSetting(AppSettingReportServer, c.Server ? Server.Address() : std::string());
        Server.Requests.clear();
        TExceptionReportDlg dialog;
        dialog.SetMessage("plain message");
        dialog.FillFormFields();
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        auto* link = dialog.findChild<QLabel*>(QStringLiteral("LblNotify"));
        auto* message = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memMessage"));
        message->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), message);

        bool reached = false;
        // Tab is pressed at most 12 times from the message memo. The loop stops as soon as focus
        // lands on the link; without a server all 12 presses must pass it by.
        for (int i = 0; i < 12 && !reached; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            reached = QApplication::focusWidget() == link;
        }
        EXPECT_EQ(reached, c.Server);

        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(link);
        // The role, focusable state and actions follow the server setting, while the accessible
        // name stays the same in both cases.
        EXPECT_EQ(face->role(), c.Server ? QAccessible::Link : QAccessible::StaticText);
        EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Report error and search the solution"));
        EXPECT_EQ(face->state().focusable, c.Server);
        EXPECT_EQ(face->actionInterface() && !face->actionInterface()->actionNames().isEmpty(), c.Server);
        if (!reached)
            continue;
        // One key press on the link posts the report and accepts the dialog, which hides it.
        QTest::keyClick(link, c.Key);
        EXPECT_EQ(Server.Requests.size(), 1);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FALSE(dialog.isVisible());
    }
}
}

