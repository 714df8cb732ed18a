/*
 * Tests the update checker, a single shared instance, and the update dialog against the test HTTP
 * server. The tests cover when the automatic check is due given the stored settings, how the
 * server's answer decides whether an update exists, and what the dialogs then show. Because the
 * instance outlives each test, the fixture deletes conf.ini and calls Reset before pointing the
 * version-check server setting at this test's server. Tests that loop over cases also reset
 * between them. Check asks the server directly, while CheckIfDue first decides from the reminder
 * setting and the stored date whether to ask.
 */
#include "ui/report/TestHttpServer.h"
#include "TestSupport.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "ui/report/UNotifyUpdateDlg.h"
#include "ui/report/UUpdateChecker.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class UpdateCheck : public ::testing::Test {
protected:
    UpdateCheck()
    {
        QFile::remove(QString::fromStdString(GetAppDataDir() + "conf.ini"));
        TUpdateChecker::Instance().Reset();
        WriteAppSetting(AppSettingVersionCheckServer, Server.Address());
    }
    ~UpdateCheck() override { QFile::remove(QString::fromStdString(GetAppDataDir() + "conf.ini")); }

    // The date is formatted as yyyyMMdd, the form the check date is stored in. A negative count
    // gives a future day, so DaysAgo(-3) is three days ahead.
    static std::string DaysAgo(int days)
    {
        return QDate::currentDate().addDays(-days).toString(QStringLiteral("yyyyMMdd")).toStdString();
    }

    TTestHttpServer Server;
    // This is a reference to the shared instance, so each test sees the state left by Reset in the
    // constructor.
    TUpdateChecker& Checker = TUpdateChecker::Instance();
};

// With no stored settings, the check is a GET whose query carries the product, the OS name and the
// full version. Afterwards the reminder setting "False" and today's date are stored.
TEST_F(UpdateCheck, FirstRunChecksAndStoresTheState)
{
    Server.Answer = "9.5\r\n";
    Checker.CheckIfDue();
    ASSERT_EQ(Server.Requests.size(), 1);
    EXPECT_EQ(Server.Requests[0].Method, "GET");
    EXPECT_EQ(Server.Requests[0].Target, "/versioncheck.php?product=SqliteQuillary&os=" + GetOSName() +
                                             "&version=" + TUpdateChecker::FullVersion());
    EXPECT_TRUE(Checker.IsFirstRun());
    EXPECT_TRUE(Checker.IsUpdateAvailable());
    EXPECT_EQ(Checker.GetLatestVersion(), "9.5");
    EXPECT_EQ(ReadAppSetting(AppSettingNotNotifyUpdate), "False");
    EXPECT_EQ(ReadAppSetting(AppSettingCheckUpdateDate), DaysAgo(0));
}

// A reminder of "-1" turns the automatic check off, while "0" and "False" allow it. A date of
// today or an empty date skips the check. A malformed date, an impossible one, or one more than a
// day ahead triggers it. Unlike the empty settings of the first-run test, none of these counts as
// a first run.
TEST_F(UpdateCheck, WhenTheAutomaticCheckIsDue)
{
    const struct {
        std::string NotNotify, Date;
        bool Requested;
    } cases[] = {
        {"-1", DaysAgo(7), false},      // reminder switched off
        {"0", DaysAgo(7), true},
        {"False", DaysAgo(2), true},
        {"False", DaysAgo(0), false},   // checked today
        {"False", "", false},           // no date: counts as now
        {"False", "2024x131", true},    // malformed date: check again
        {"False", "20241399", true},    // no such day
        {"False", DaysAgo(-3), true},   // more than a day in the future
    };
    for (const auto& c : cases) {
        Checker.Reset();
        Server.Requests.clear();
        WriteAppSetting(AppSettingNotNotifyUpdate, c.NotNotify);
        WriteAppSetting(AppSettingCheckUpdateDate, c.Date);
        Checker.CheckIfDue();
        EXPECT_EQ(Server.Requests.size(), c.Requested ? 1 : 0) << c.NotNotify << " " << c.Date;
        EXPECT_FALSE(Checker.IsFirstRun());
    }
}

TEST_F(UpdateCheck, YesterdayIsDueTodayFromMidnight)
{
    // The reminder is on, so only the stored date decides.
    WriteAppSetting(AppSettingNotNotifyUpdate, "0");
    WriteAppSetting(AppSettingCheckUpdateDate, DaysAgo(1));
    // The stored day counts from its 00:00: yesterday's check is due once
    // today has begun, unless it is exactly midnight now.
    EXPECT_EQ(Checker.ShouldCheck(), QTime::currentTime() > QTime(0, 0, 1));
}

// Whitespace around the answer is ignored. A non-200 status, text that is not a plain number, or a
// version not above the current short version gives no update. Cases run without Reset, so each
// answer must replace the previous result, and the current version never changes.
TEST_F(UpdateCheck, TheAnswerDecidesWhetherAnUpdateExists)
{
    const struct {
        int Status;
        QByteArray Answer;
        bool Update;
    } cases[] = {
        {200, "9.5", true},
        {200, " 10 \n", true},
        {200, QByteArray::fromStdString(TUpdateChecker::ShortVersion()), false},
        {200, "0", false},
        {200, "abc", false},
        {200, "1,5", false},  // a comma is no decimal separator here
        {200, "<b>2.0</b>", false},
        {404, "9.5", false},
        {500, "", false},
    };
    for (const auto& c : cases) {
        Server.Status = c.Status;
        Server.Answer = c.Answer;
        Checker.Check();
        EXPECT_EQ(Checker.IsUpdateAvailable(), c.Update) << c.Answer.toStdString();
        EXPECT_EQ(Checker.GetCurrentVersion(), TUpdateChecker::ShortVersion());
    }
}

// With no server set, the latest version falls back to the current one, so the two compare equal.
TEST_F(UpdateCheck, NoServerNoRequestNoUpdate)
{
    WriteAppSetting(AppSettingVersionCheckServer, "");
    Checker.Check();
    EXPECT_TRUE(Server.Requests.isEmpty());
    EXPECT_FALSE(Checker.IsUpdateAvailable());
    EXPECT_EQ(Checker.GetLatestVersion(), Checker.GetCurrentVersion());
}

// The manual check tells a real answer from no request at all.
TEST_F(UpdateCheck, TheManualCheckSaysWhatWasChecked)
{
    const struct {
        bool Server;
        std::string Header;
        bool Requested;
    } cases[] = {
        {false,
         "No version server is set (\"VersionCheckServer\" in conf.ini), so the version was not checked.", false},
        {true, "This is the latest version (" + TUpdateChecker::ShortVersion() + ") of SqliteQuillary", true},
    };
    Server.Answer = QByteArray::fromStdString(TUpdateChecker::ShortVersion());
    for (const auto& c : cases) {
        Server.Requests.clear();
        WriteAppSetting(AppSettingVersionCheckServer, c.Server ? Server.Address() : "");
        std::string title, header;
        // The request runs its own event loop: wait for the dialog itself.
        QTimer poll;
        // ShowCheckUpdate blocks while its dialog is open, so a 10 ms timer looks for it. The
        // timer stops before closing the dialog so it cannot act on a second dialog.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<TNotifyUpdateDlg*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            title = dialog->windowTitle().toStdString();
            header = dialog->findChild<QLabel*>(QStringLiteral("lblHeader"))->text().toStdString();
            dialog->close();
        });
        poll.start(10);
        TNotifyUpdateDlg::ShowCheckUpdate();
        EXPECT_EQ(title, "Check Update");
        EXPECT_EQ(header, c.Header);
        // WasRequested tells "this is the latest version" apart from a check that never reached a
        // server.
        EXPECT_EQ(Checker.WasRequested(), c.Requested);
        EXPECT_EQ(Server.Requests.size(), c.Requested ? 1 : 0);
    }
}

// Nothing is expected to listen on port 1 of this machine, so the request fails, and the result
// matches having no update.
TEST_F(UpdateCheck, AnUnreachableOrSilentServerReportsNoUpdate)
{
    WriteAppSetting(AppSettingVersionCheckServer, "http://127.0.0.1:1");
    Checker.Check();
    EXPECT_FALSE(Checker.IsUpdateAvailable());
    EXPECT_EQ(Checker.GetLatestVersion(), Checker.GetCurrentVersion());
}

// The header label is plain text, so an answer from the server cannot be shown as markup. The link
// label shows the product page setting when an update exists. Otherwise it shows the update news
// address, built as the news server plus update_news.php with the product in the query.
TEST_F(UpdateCheck, TheDialogsShowTheAnswerAsPlainText)
{
    WriteAppSetting(AppSettingProductPage, "https://example.invalid/product");
    WriteAppSetting(AppSettingUpdateNewsServer, "https://example.invalid");
    Server.Answer = "9.5";
    Checker.Check();
    TNotifyUpdateDlg dialog;
    dialog.ShowUpdateAvailable();
    const auto* header = dialog.findChild<QLabel*>(QStringLiteral("lblHeader"));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->textFormat(), Qt::PlainText);
    EXPECT_EQ(header->text().toStdString(), "Updates are available for SqliteQuillary, version 9.5");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblLink"))->text().toStdString(),
              "https://example.invalid/product");

    dialog.ShowLatestVersion();
    EXPECT_EQ(header->text().toStdString(),
              "This is the latest version (" + TUpdateChecker::ShortVersion() + ") of SqliteQuillary");
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("lblLink"))->text().toStdString(),
              "https://example.invalid/update_news.php?product=SqliteQuillary");
}
}
