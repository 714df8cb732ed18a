/*
 * Drives the SQLite logon dialog the way a user would, through its named child widgets: it types
 * into fields, ticks boxes and clicks buttons, then checks the connection, status label,
 * recent-logon list, stored option and database files on disk. Each test gets a fixture whose
 * TDBLogon builds a TTestLogonForm through its factory lambda, next to a temporary config home, a
 * temporary folder and fake user services that hold the answers to questions and record messages,
 * questions, URLs and file-chooser calls. Prepare has to run before each dialog round, and tests
 * run it again to make the dialog reload the newest recent entry. The SSH tests aim the tunnel at
 * loopback servers and count the process's sockets and threads under /proc, so they can check that
 * an ended attempt leaves nothing behind.
 */
#include "TestSshd.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/FakeUserServices.h"
#include "db/LogonTestSupport.h"

#include "core/UAppSettings.h"
#include "core/UIniFile.h"
#include "db/UDBLogon.h"
#include "db/USSHConnection.h"
#include "db/USqliteDBLogonOption.h"
#include "db/UStoreInfoDesc.h"
#include "db/UStoreInfoMRUList.h"
#include "ui/common/UHelpSettings.h"
#include "ui/logon/USqliteLogonForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QKeyEvent>
#include <QToolButton>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {
// The protected steps of the dialog, opened for the tests; the logon of the
// fixture makes its dialog of this class.
class TTestLogonForm : public TSqliteLogonForm {
public:
    using TSqliteLogonForm::LoadFromOption;
    using TSqliteLogonForm::SaveToOption;
};

// Members are built in declaration order, so the config home, folder and services exist before the
// logon and its dialog, and are destroyed only after them.
class SqliteLogonForm : public ::testing::Test {
protected:
    // The factory lambda is how the logon makes its dialog, so the form under test has the
    // protected load and save steps opened.
    SqliteLogonForm()
        : Logon("SQLite", std::make_unique<TDbConnection>("SQLite"), std::make_unique<TSqliteDBLogonOption>(),
                [] { return std::make_unique<TTestLogonForm>(); })
    {
        // The exception list outlives a single test, so it is emptied here; otherwise a report
        // from an earlier test would fail the empty checks in this one.
        ReportedExceptions().clear();
        // The logon hands back its base form type; the cast gives null if the factory made
        // anything else, and the first test asserts that it did not.
        Form = dynamic_cast<TTestLogonForm*>(Logon.GetLogonForm());
        Prepare();
    }

    // What the logon does before it shows the dialog.
    void Prepare()
    {
        // The form gets the connection before its use mode is set, the same order the logon uses.
        Form->SetConnection(Logon.GetConnection());
        Form->SetFormUseMode(TFormUseMode::Logon);
    }

    // Looks up a child widget by object name. A missing widget records a non-fatal failure that
    // names it, but null is still returned to the caller.
    template <class T>
    T* Control(const char* name) const
    {
        T* control = Form->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Types the file and password and presses Connect.
    void Connect(const std::string& file, const std::string& password, bool savePassword = false)
    {
        Control<QLineEdit>("edtSqliteFile")->setText(QString::fromStdString(file));
        Control<QLineEdit>("edtPassword")->setText(QString::fromStdString(password));
        Control<QCheckBox>("chkSavePassword")->setChecked(savePassword);
        // click() runs the whole connect attempt before it returns, so the caller can check the
        // outcome straight afterwards; a connect that waits keeps the event loop turning inside
        // this call.
        Control<QPushButton>("btnConnect")->click();
    }

    // Turns the tunnel on towards 127.0.0.1:port.
    void UseSSH(int port, const std::string& user)
    {
        // Ticking the box first enables the SSH fields, as the layout test shows.
        Control<QCheckBox>("chkUseSSH")->setChecked(true);
        Control<QLineEdit>("edtSSHHost")->setText("127.0.0.1");
        Control<QSpinBox>("edtSSHPort")->setValue(port);
        Control<QLineEdit>("edtSSHUserName")->setText(QString::fromStdString(user));
        Control<QLineEdit>("edtSSHPassword")->setText("not sent");
        TSSHConnection& tunnel = *Logon.GetSSHConnection();
        // Keeps the tunnel's key storage inside the temporary folder, so a host-key test can check
        // that nothing was written there.
        tunnel.KeyStoragePath = Dir.Path();
        // Fixes the local forwarding port in advance, so the cancel test can later check that this
        // exact port is free again.
        tunnel.LocalPort = FreeLoopbackPort();
    }

    QString Status() const { return Control<QLabel>("lblConnect")->text(); }
    // Reads the WindowText role of the label's palette; tests expect green (0,128,0) after success
    // and red (255,0,0) after a refusal.
    QColor StatusColor() const { return Control<QLabel>("lblConnect")->palette().color(QPalette::WindowText); }

    // A reference dynamic_cast throws std::bad_cast instead of returning null if the logon holds
    // another option type.
    TSqliteDBLogonOption& Option() const { return dynamic_cast<TSqliteDBLogonOption&>(*Logon.GetLogonOption()); }

    // The value of a key in the newest recent logon's INI file.
    std::string RecentValue(const std::string& key) const
    {
        // Index 0 is the most recent logon; that entry's IniFile keeps the logon's settings under
        // the "Sqlite" section.
        TStoreInfoMRUList list("sqlite", 20);
        TStoreInfoDesc entry;
        list.GetItem(0, entry);
        return TIniFile(entry.IniFile).ReadString("Sqlite", key);
    }

    // Counts the rows of table t through the logon's own connection; a result of "1" shows the
    // file's data was actually read with the right key, not just opened.
    std::string CountOfT()
    {
        TDbQuery query(Logon.GetConnection());
        query.SetSql("select count(*) from t");
        query.Open();
        return query.GetString(0);
    }

    TTempConfigHome ConfigHome;
    TTempDir Dir;
    TFakeUserServices Services;
    TDBLogon Logon;
    TTestLogonForm* Form = nullptr;
};

// The first bytes of a plain SQLite database file.
const std::string PlainHeader("SQLite format 3\0", 16);

// The process's open sockets.
size_t OpenSockets()
{
    // Each entry under /proc/self/fd links to what the descriptor refers to; sockets read as
    // "socket:[inode]".
    size_t count = 0;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        count += std::filesystem::read_symlink(entry.path(), error).string().rfind("socket:", 0) == 0;
    return count;
}

// The process's threads but Qt's pooled workers (painting spreads image work
// over them; they come and go on their own).
size_t OwnThreads()
{
    // Each entry under /proc/self/task is one thread; its comm file holds the thread's name on a
    // single line.
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Only threads named exactly "Thread (pooled)" are left out of the count.
        count += name != "Thread (pooled)";
    }
    return count;
}

// Sets the working folder for the life of the object.
class TWorkingFolder {
public:
    // The current folder is saved before the change, so the destructor can put it back even when a
    // test assertion leaves the scope early.
    explicit TWorkingFolder(const std::string& folder) : Saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder);
    }
    ~TWorkingFolder() { std::filesystem::current_path(Saved); }
    // Copying is deleted, so only one object restores the folder.
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    std::filesystem::path Saved;
};
}

TEST_F(SqliteLogonForm, FactoryMakesTheDialogWithItsLayout)
{
    ASSERT_NE(Form, nullptr);
    EXPECT_EQ(Form->windowTitle(), "Logon - SqliteQuillary");
    EXPECT_EQ(Control<QPushButton>("btnConnect")->text(), "Connect");
    EXPECT_TRUE(Control<QPushButton>("btnConnect")->isDefault());
    EXPECT_EQ(Control<QPushButton>("btnHelp")->text(), "Help");
    EXPECT_EQ(Control<QCheckBox>("chkSavePassword")->text(), "Save Password");
    EXPECT_FALSE(Control<QCheckBox>("chkSavePassword")->isChecked());
    EXPECT_EQ(Control<QCheckBox>("chkUseUnicode")->text(), "Use Unicode");
    EXPECT_TRUE(Control<QCheckBox>("chkUseUnicode")->isChecked());
    EXPECT_EQ(Control<QLineEdit>("edtPassword")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Control<QComboBox>("cbbRecentDatabases")->isEditable());
    EXPECT_EQ(Control<QLineEdit>("edtSSHPassword")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Control<QLineEdit>("edtSSHHost")->isEnabled());
    // Turning the tunnel on enables its fields; they start disabled.
    Control<QCheckBox>("chkUseSSH")->setChecked(true);
    EXPECT_TRUE(Control<QLineEdit>("edtSSHHost")->isEnabled());
    // The SSH tab says where the file is opened before anyone fills it in.
    EXPECT_EQ(Control<QLabel>("lblSSHNote")->text(),
              "The database file is opened on this computer; the tunnel only forwards a port.");
    // A buddy lets each label's mnemonic move the focus to its field.
    for (const char* label : {"Label1", "lblFile", "lbPassword", "lblSSHHost", "lblSSHPort", "lblSSHUserName",
                              "lblSSHPassword"})
        EXPECT_NE(Control<QLabel>(label)->buddy(), nullptr) << label;
    EXPECT_EQ(Status(), "Not Connected.");
}

TEST_F(SqliteLogonForm, UseModesSetCaptionsStatusAndVisibility)
{
    // Modes are given as integers and cast. Only mode 0 shows "Test Connection" with an empty
    // status, and only mode 3 hides the button, Help and the status label.
    const struct {
        int Mode;
        QString Button;
        QString Status;
        bool Shown;
    } cases[] = {
        {0, "Test Connection", "", true},
        {1, "Connect", "Not Connected.", true},
        {2, "Connect", "Not Connected.", true},
        {3, "Connect", "Not Connected.", false},
    };
    auto* button = Control<QPushButton>("btnConnect");
    // Taken before any mode change. Mode 0 widens the button to its size hint plus 16 pixels, and
    // running it first lets the later modes show that the width goes back.
    const int normalWidth = button->minimumWidth();
    for (const auto& c : cases) {
        Form->SetFormUseMode(static_cast<TFormUseMode>(c.Mode));
        EXPECT_EQ(button->text(), c.Button) << c.Mode;
        EXPECT_EQ(Status(), c.Status) << c.Mode;
        EXPECT_EQ(!button->isHidden(), c.Shown) << c.Mode;
        EXPECT_EQ(!Control<QPushButton>("btnHelp")->isHidden(), c.Shown) << c.Mode;
        EXPECT_EQ(!Control<QLabel>("lblConnect")->isHidden(), c.Shown) << c.Mode;
        if (c.Mode == 0)
            EXPECT_EQ(button->minimumWidth(), button->sizeHint().width() + 16);
        else
            EXPECT_EQ(button->minimumWidth(), normalWidth);
    }
    // After the captions, a real connect in Test mode reports "Successful!" rather than
    // "Connected.".
    CreateDatabaseFile(Dir.File("plain.db"));
    Form->SetFormUseMode(TFormUseMode::Test);
    Connect(Dir.File("plain.db"), "");
    EXPECT_EQ(Status(), "Successful!");
}

TEST_F(SqliteLogonForm, PlainFileLogsOnAndIsRemembered)
{
    const std::string file = Dir.File("plain.db");
    CreateDatabaseFile(file);
    Connect(file, "   ");  // blanks only: no password
    ASSERT_TRUE(ReportedExceptions().empty()) << ReportedExceptions().front();
    EXPECT_TRUE(Logon.IsConnected());
    EXPECT_EQ(CountOfT(), "1");
    EXPECT_EQ(Status(), "Connected.");
    EXPECT_EQ(StatusColor(), QColor(0, 128, 0));
    EXPECT_EQ(Form->cursor().shape(), Qt::ArrowCursor);
    // The recent entry stores the full path, an empty cipher for a plain file, and Unicode as "1"
    // because that box is ticked by default.
    EXPECT_EQ(RecentValue("Database"), file);
    EXPECT_EQ(RecentValue("EncryptionAlgorithm"), "");
    EXPECT_EQ(RecentValue("UseUnicode"), "1");

    // Twice: one entry, at the top; the next dialog shows it.
    Logon.Logoff();
    Connect(file, "");
    Logon.Logoff();
    EXPECT_EQ(TStoreInfoMRUList("sqlite", 20).Count(), 1);
    // The field is cleared first, so Prepare has to fill it back from the recent list.
    Control<QLineEdit>("edtSqliteFile")->clear();
    Prepare();
    auto* recent = Control<QComboBox>("cbbRecentDatabases");
    ASSERT_EQ(recent->count(), 1);
    EXPECT_EQ(recent->itemText(0).toStdString(), file);
    EXPECT_EQ(Control<QLineEdit>("edtSqliteFile")->text().toStdString(), file);
}

TEST_F(SqliteLogonForm, EveryEncryptedFormatOpensByPasswordAlone)
{
    // Each cipher gets its own file and a password built from its name, for example "Pass
    // sqlcipher". The dialog never names the cipher, so the option and the recent entry can only
    // hold it if the logon found it.
    for (const std::string& cipher : TDbConnection::CipherNames()) {
        const std::string file = Dir.File(cipher + ".db");
        CreateDatabaseFile(file, "Pass " + cipher, cipher);
        // The previous round left the logon connected.
        Logon.Logoff();
        ReportedExceptions().clear();
        Connect(file, "Pass " + cipher);
        ASSERT_TRUE(ReportedExceptions().empty()) << cipher << ": " << ReportedExceptions().front();
        EXPECT_TRUE(Logon.IsConnected()) << cipher;
        EXPECT_EQ(CountOfT(), "1") << cipher;
        EXPECT_EQ(Option().EncryptionAlgorithm, cipher);
        EXPECT_EQ(RecentValue("EncryptionAlgorithm"), cipher);
        EXPECT_EQ(RecentValue("Password"), "") << "Save Password was off";
    }
}

TEST_F(SqliteLogonForm, StoredCipherIsTriedFirstAndAStaleOneFallsBack)
{
    const std::string file = Dir.File("secret.db");
    CreateDatabaseFile(file, "pw", "sqlcipher");
    // The stored name is the right one, a wrong known one, and an unknown one; each time the logon
    // must still connect and end up storing "sqlcipher".
    for (const std::string stored : {"sqlcipher", "rc4", "no such cipher"}) {
        Logon.Logoff();
        ReportedExceptions().clear();
        Option().EncryptionAlgorithm = stored;
        Connect(file, "pw");
        EXPECT_TRUE(ReportedExceptions().empty()) << stored;
        EXPECT_TRUE(Logon.IsConnected()) << stored;
        EXPECT_EQ(Option().EncryptionAlgorithm, "sqlcipher") << stored;
    }
}

TEST_F(SqliteLogonForm, WrongPasswordIsRefusedAndTheFileStaysAsItWas)
{
    const std::string file = Dir.File("secret.db");
    CreateDatabaseFile(file, "right", "aes256cbc");
    // A byte snapshot, so the failed attempt can be shown not to have written to the file.
    const std::string before = ReadWholeFile(file);
    Connect(file, "wrong");
    EXPECT_FALSE(Logon.IsConnected());
    ASSERT_EQ(ReportedExceptions().size(), 1u);
    // The report ends with the hint and the file name, joined by CRLF.
    EXPECT_THAT(ReportedExceptions()[0], EndsWith("\r\nMaybe you used a wrong password.\r\n  Sqlite file: " + file));
    // The hint itself contains "wrong password", so the check looks for "wrong" directly before a
    // CR, which would be the typed password at the end of a line.
    EXPECT_THAT(ReportedExceptions()[0], Not(HasSubstr("wrong\r")));
    EXPECT_EQ(Status(), "Cannot Connect.");
    // Told to a screen reader as it shows.
    EXPECT_EQ(AnnouncedText(Form), "Cannot Connect.");
    EXPECT_EQ(StatusColor(), QColor(255, 0, 0));
    EXPECT_EQ(Form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(ReadWholeFile(file), before);
    // A failed logon creates no recent-list file at all.
    EXPECT_FALSE(Exists(TStoreInfoMRUList::ListFileName("sqlite")));

    // A plain file with a password is refused the same way.
    const std::string plain = Dir.File("plain.db");
    CreateDatabaseFile(plain);
    ReportedExceptions().clear();
    Connect(plain, "pw");
    ASSERT_EQ(ReportedExceptions().size(), 1u);
    EXPECT_THAT(ReportedExceptions()[0], HasSubstr("Maybe you used a wrong password."));
}

TEST_F(SqliteLogonForm, MissingFileIsCreatedOnlyAfterTheQuestion)
{
    const std::string file = Dir.File("new.db");
    // With No as the answer there is exactly one question, no file, no report and an unchanged
    // status.
    Services.Answer = mbNo;
    Connect(file, "Fresh pw", true);
    ASSERT_EQ(Services.Questions.size(), 1u);
    EXPECT_EQ(Services.Questions[0], "Create the database file " + file + "?");
    EXPECT_FALSE(Exists(file));
    EXPECT_TRUE(ReportedExceptions().empty());
    EXPECT_EQ(Status(), "Not Connected.");
    EXPECT_EQ(Form->cursor().shape(), Qt::ArrowCursor);

    // With Yes and a password, the new file is created with the form's new-file cipher, and that
    // cipher is remembered.
    Services.Answer = mbYes;
    Connect(file, "Fresh pw", true);
    ASSERT_TRUE(ReportedExceptions().empty()) << ReportedExceptions().front();
    EXPECT_TRUE(Logon.IsConnected());
    EXPECT_EQ(Option().EncryptionAlgorithm, TSqliteLogonForm::NewFileCipher);
    EXPECT_EQ(RecentValue("EncryptionAlgorithm"), TSqliteLogonForm::NewFileCipher);

    // Enciphered: neither a key-less connection nor the sqlite3 shell reads it.
    TDbConnection plain("SQLite");
    plain.SetDatabase(file);
    EXPECT_THAT(ErrorOf([&] { plain.Connect(); }), HasSubstr("not a database"));
    // The sqlite3 shell is checked only when it is on PATH; it must exit with an error within
    // 10000 ms.
    const QString shell = QStandardPaths::findExecutable("sqlite3");
    if (!shell.isEmpty()) {
        QProcess process;
        process.start(shell, {QString::fromStdString(file), "select count(*) from sqlite_schema;"});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_NE(process.exitCode(), 0);
    }

    // Reopened from the recent list with the saved password.
    Logon.Logoff();
    Control<QLineEdit>("edtSqliteFile")->clear();
    Control<QLineEdit>("edtPassword")->clear();
    Option().EncryptionAlgorithm.clear();
    Prepare();
    EXPECT_EQ(Control<QLineEdit>("edtPassword")->text(), "Fresh pw");
    Control<QPushButton>("btnConnect")->click();
    EXPECT_TRUE(Logon.IsConnected());
    // Still two questions, the No and the Yes from before, because reopening an existing file asks
    // nothing.
    EXPECT_EQ(Services.Questions.size(), 2u);
}

TEST_F(SqliteLogonForm, EmptyFileNameIsRejected)
{
    // A name made only of blanks counts as empty: it gets a message, not the create question.
    Connect("  ", "");
    EXPECT_EQ(Services.Messages, std::vector<std::string>{"Please input Sqlite file name."});
    EXPECT_TRUE(Services.Questions.empty());
    EXPECT_TRUE(ReportedExceptions().empty());
    EXPECT_EQ(Status(), "Not Connected.");
}

TEST_F(SqliteLogonForm, RecentEntriesBringBackTheirOwnSettings)
{
    const std::string first = Dir.File("first.db");
    const std::string second = Dir.File("second.db");
    // The first file uses a cipher with Unicode on; the second is plain, and Unicode is turned off
    // before its logon.
    CreateDatabaseFile(first, "one", "chacha20");
    CreateDatabaseFile(second);
    // Two logons within one second each keep their own settings.
    Connect(first, "one", false);
    Logon.Logoff();
    Control<QCheckBox>("chkUseUnicode")->setChecked(false);
    Connect(second, "");
    Logon.Logoff();
    // The newest entry is the second file, so Prepare loads its unticked Unicode box.
    Prepare();
    auto* recent = Control<QComboBox>("cbbRecentDatabases");
    ASSERT_EQ(recent->count(), 2);
    EXPECT_EQ(recent->itemText(0).toStdString(), second);
    EXPECT_FALSE(Control<QCheckBox>("chkUseUnicode")->isChecked());
    // Emitting activated for row 1 chooses the older entry as a user would, which brings back its
    // file, its Unicode setting and its cipher, but no password.
    recent->activated(1);
    EXPECT_EQ(Control<QLineEdit>("edtSqliteFile")->text().toStdString(), first);
    EXPECT_EQ(Control<QLineEdit>("edtPassword")->text(), "") << "Save Password was off";
    EXPECT_TRUE(Control<QCheckBox>("chkUseUnicode")->isChecked());
    EXPECT_EQ(Option().EncryptionAlgorithm, "chacha20");
}

TEST_F(SqliteLogonForm, LogonModeClosesTheDialogAfterConnecting)
{
    const std::string file = Dir.File("plain.db");
    CreateDatabaseFile(file);
    // A zero timer fires once the dialog's modal loop is running. If some other widget is modal,
    // rejecting the dialog keeps the test from hanging.
    QTimer::singleShot(0, [this, file] {
        if (QApplication::activeModalWidget() == Form)
            Connect(file, "");
        else
            Form->reject();
    });
    // A logon-mode connect closes the dialog, so LogonWithDialog returns true with the form
    // hidden.
    EXPECT_TRUE(Logon.LogonWithDialog());
    EXPECT_FALSE(Form->isVisible());
}

// The dialog is kept between logons; after a log-off it opens again on the
// Database page with the focus on the file field, wherever it was left, so
// Alt+F and typed text reach the file field.
TEST_F(SqliteLogonForm, ReopensOnTheDatabasePageWithTheFocusOnTheFile)
{
    auto* pages = Form->findChild<QTabWidget*>("pgcLogon");
    // Round 0 checks the first opening; round 1 checks the opening after the dialog was left on
    // the SSH page with the focus in the host field.
    for (int round = 0; round < 2; ++round) {
        int page = -1;
        QWidget* focused = nullptr;
        QTimer::singleShot(0, [&] {
            // The form is made the active window before its page and focus widget are read.
            QApplication::setActiveWindow(Form);
            page = pages->currentIndex();
            focused = Form->focusWidget();
            // Left on the SSH page, in its host field.
            pages->setCurrentIndex(1);
            Form->findChild<QWidget*>("edtSSHHost")->setFocus();
            Form->reject();
        });
        Form->ShowDialog();
        EXPECT_EQ(page, 0) << round;
        EXPECT_EQ(focused, Form->findChild<QWidget*>("edtSqliteFile")) << round;
    }
}

TEST_F(SqliteLogonForm, HelpAndFileChooserGoThroughTheServices)
{
    // The help URL is the home page followed by the page path of the database type; the setting is
    // emptied straight after the click.
    WriteAppSetting(AppSettingHomePage, "https://help.example");
    Control<QPushButton>("btnHelp")->click();
    WriteAppSetting(AppSettingHomePage, "");
    EXPECT_EQ(Services.Urls, std::vector<std::string>{"https://help.example/database/sqlite_logon.html"});
    EXPECT_EQ(TDBLogonForm::HelpPagePath("SQL Server"), "/database/mssql_logon.html");

    // The chooser takes a name that does not exist yet, with "db" as the
    // extension of a name typed without one.
    Control<QLineEdit>("edtSqliteFile")->clear();
    Services.Files = {Dir.File("chosen.db")};
    Control<QToolButton>("btnSqliteFile")->click();
    EXPECT_EQ(Services.OpenOrNewExts, std::vector<std::string>{"db"});
    EXPECT_EQ(Services.Filters.back(), "SQLite DB Files (*.db,*.db3,*.sqlite)|*.db;*.db3;*.sqlite");
    EXPECT_EQ(Services.FileStarts.back(), GetDocumentsDir());
    EXPECT_EQ(Control<QLineEdit>("edtSqliteFile")->text().toStdString(), Dir.File("chosen.db"));
    // With no file to hand back, the chooser acts as cancelled: it starts at the current name and
    // the field keeps it.
    Services.Files.clear();
    Form->ChooseFile();
    EXPECT_EQ(Services.FileStarts.back(), Dir.File("chosen.db"));
    EXPECT_EQ(Control<QLineEdit>("edtSqliteFile")->text().toStdString(), Dir.File("chosen.db"));

    // The chosen new name is created after the question.
    Services.Answer = mbYes;
    // The chosen name does not exist yet, so Connect asks first; with no password the new file
    // carries the plain SQLite header.
    Control<QPushButton>("btnConnect")->click();
    EXPECT_EQ(Services.Questions, std::vector<std::string>{"Create the database file " + Dir.File("chosen.db") + "?"});
    EXPECT_TRUE(Logon.IsConnected());
    EXPECT_EQ(ReadWholeFile(Dir.File("chosen.db")).substr(0, 16), PlainHeader);
}

// A new file after a logon with a password gets the password of the dialog
// and nothing else: without one it is a plain SQLite file.
TEST_F(SqliteLogonForm, NewFileAfterAnEncryptedLogonTakesOnlyTheDialogsPassword)
{
    // Two rounds: no password, then "new pw". The encrypted file is made only once and reused.
    for (const std::string password : {"", "new pw"}) {
        SCOPED_TRACE("password \"" + password + "\"");
        const std::string secret = Dir.File("secret.db");
        if (!Exists(secret))
            CreateDatabaseFile(secret, "old pw", "aes256cbc");
        Connect(secret, "old pw");
        ASSERT_TRUE(Logon.IsConnected());
        Logon.Logoff();

        // The name depends on the password length, giving "fresh0.db" and then "fresh6.db", so
        // each round creates a new file.
        const std::string fresh = Dir.File("fresh" + std::to_string(password.size()) + ".db");
        Services.Answer = mbYes;
        Connect(fresh, password);
        ASSERT_TRUE(ReportedExceptions().empty()) << ReportedExceptions().front();
        EXPECT_TRUE(Logon.IsConnected());
        EXPECT_EQ(Status(), "Connected.");
        Logon.Logoff();
        // The plain header appears exactly when the dialog's password was empty.
        EXPECT_EQ(ReadWholeFile(fresh).substr(0, 16) == PlainHeader, password.empty());

        // It opens with the dialog's password (none or "new pw") only.
        TDbConnection reopened("SQLite");
        reopened.SetDatabase(fresh);
        // The password of the earlier logon must not open the new file; the dialog's own one must,
        // and ErrorOf gives "" on success.
        reopened.SetPassword("old pw");
        EXPECT_THAT(ErrorOf([&] { reopened.Connect(); }), HasSubstr("not a database"));
        reopened.SetPassword(password);
        EXPECT_EQ(ErrorOf([&] { reopened.Connect(); }), "");
    }
}

// A relative name means the working folder: the question, the box and the
// recent list name the full path.
TEST_F(SqliteLogonForm, RelativeFileNameIsTakenAsItsFullPath)
{
    // The working folder becomes the temporary folder and goes back when the test ends.
    const TWorkingFolder workingFolder(Dir.Path());
    const std::string full = Dir.File("relative.db");
    Services.Answer = mbNo;
    // With No, both "./relative.db" and the field's rewritten text turn into the full path, and
    // nothing is created.
    Connect("./relative.db", "");
    EXPECT_EQ(Services.Questions, std::vector<std::string>{"Create the database file " + full + "?"});
    EXPECT_EQ(Control<QLineEdit>("edtSqliteFile")->text().toStdString(), full);
    EXPECT_FALSE(Exists(full));

    Services.Answer = mbYes;
    // A bare name resolves the same way, and the full path is what the connection and the recent
    // entry keep.
    Connect("relative.db", "");
    ASSERT_TRUE(ReportedExceptions().empty()) << ReportedExceptions().front();
    EXPECT_TRUE(Logon.IsConnected());
    EXPECT_EQ(Services.Questions.back(), "Create the database file " + full + "?");
    EXPECT_EQ(Logon.GetConnection()->GetDatabase(), full);
    EXPECT_EQ(RecentValue("Database"), full);
}

TEST_F(SqliteLogonForm, SSHPasswordIsSavedOnlyWithItsOwnChoice)
{
    TTestLogonForm* form = Form;
    Control<QCheckBox>("chkUseSSH")->setChecked(true);
    // The surrounding blanks must be trimmed when the host is saved.
    Control<QLineEdit>("edtSSHHost")->setText(" gate.example ");
    Control<QSpinBox>("edtSSHPort")->setValue(2222);
    Control<QLineEdit>("edtSSHUserName")->setText("me");
    Control<QLineEdit>("edtSSHPassword")->setText("ssh secret");
    Control<QLineEdit>("edtSqliteFile")->setText(QString::fromStdString(Dir.File("a.db")));
    // Round one saves without the SSH password, round two with it, and each round writes its own
    // INI file.
    for (const bool save : {false, true}) {
        Control<QCheckBox>("chkSSHSavePassword")->setChecked(save);
        form->SaveToOption(Option());
        const TSSHConnectionOption& ssh = Option().GetSSHOption();
        EXPECT_TRUE(Option().UseSSH);
        EXPECT_EQ(ssh.SSHHost, "gate.example");
        EXPECT_EQ(ssh.SSHPort, 2222);
        EXPECT_EQ(ssh.SSHUserName, "me");
        EXPECT_EQ(ssh.SSHSavePassword, save);
        const std::string ini = Dir.File(save ? "saved.ini" : "unsaved.ini");
        Option().SaveToIni(ini, "Sqlite");
        // The key stays empty when saving is off. When it is on, the stored text is still never
        // the password as typed.
        EXPECT_EQ(TIniFile(ini).ReadString("Sqlite", "SSHPassword").empty(), !save);
        EXPECT_THAT(ReadWholeFile(ini), Not(HasSubstr("ssh secret")));

        TSqliteDBLogonOption reread;
        reread.LoadFromIni(ini, "Sqlite");
        // The field is cleared first, so only loading the option can refill it.
        Control<QLineEdit>("edtSSHPassword")->clear();
        form->LoadFromOption(reread);
        EXPECT_EQ(Control<QLineEdit>("edtSSHPassword")->text(), save ? "ssh secret" : "");
        EXPECT_EQ(Control<QCheckBox>("chkSSHSavePassword")->isChecked(), save);
        EXPECT_EQ(Control<QSpinBox>("edtSSHPort")->value(), 2222);
        // Puts the password back for the next round.
        Control<QLineEdit>("edtSSHPassword")->setText("ssh secret");
    }
}

TEST_F(SqliteLogonForm, SSHFailureIsReportedAndNoDatabaseIsOpened)
{
    const std::string file = Dir.File("plain.db");
    CreateDatabaseFile(file);
    Control<QCheckBox>("chkUseSSH")->setChecked(true);
    Control<QLineEdit>("edtSSHHost")->setText("127.0.0.1");
    // The tunnel cannot be set up here, so one report ending with the file name follows and no
    // database is opened.
    Control<QSpinBox>("edtSSHPort")->setValue(1);
    Control<QLineEdit>("edtSSHUserName")->setText("nobody");
    Connect(file, "");
    EXPECT_FALSE(Logon.IsConnected());
    ASSERT_EQ(ReportedExceptions().size(), 1u);
    EXPECT_THAT(ReportedExceptions()[0], EndsWith("  Sqlite file: " + file));
    EXPECT_EQ(Status(), "Cannot Connect.");
}

// A server that accepts and never answers: while the connect waits the
// window keeps answering its events, says where it connects to and offers
// Cancel; Cancel (or Esc) ends the attempt without another turn of the event
// loop and leaves no socket, thread or listening port behind.
TEST_F(SqliteLogonForm, SilentSSHServerKeepsTheWindowAliveAndCancelEndsTheAttempt)
{
    const std::string file = Dir.File("plain.db");
    CreateDatabaseFile(file);
    // The two ways to end the wait: clicking the Cancel button and sending an Escape key press to
    // the form.
    const struct {
        const char* Name;
        std::function<void(TTestLogonForm*)> Cancel;
    } ways[] = {
        {"Cancel button", [](TTestLogonForm* form) { form->findChild<QPushButton*>("btnCancel")->click(); }},
        {"Esc",
         [](TTestLogonForm* form) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(form, &escape);
         }},
    };
    // The form is shown, so the key event and the visibility checks act on a visible dialog.
    Form->show();
    for (const auto& way : ways) {
        TSilentServer server;
        UseSSH(server.Port(), "nobody");
        // Taken before the attempt, so the later counts can be compared against them.
        const int localPort = Logon.GetSSHConnection()->LocalPort;
        const size_t sockets = OpenSockets();
        const size_t threads = OwnThreads();

        int turns = 0;
        int turnsAfterCancel = 0;
        bool cancelled = false;
        QString statusWhileWaiting;
        bool cancelShown = false;
        bool helpHidden = false;
        bool connectEnabled = true;
        // Every 20 ms the ticker counts one turn of the event loop that runs inside the blocked
        // click. The tenth tick, about 200 ms in, records the waiting state and cancels, and any
        // later tick adds to the after-cancel count.
        QTimer ticker;
        ticker.setInterval(20);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            if (cancelled) {
                ++turnsAfterCancel;
                return;
            }
            if (++turns < 10)
                return;
            statusWhileWaiting = Status();
            cancelShown = !Control<QPushButton>("btnCancel")->isHidden();
            helpHidden = Control<QPushButton>("btnHelp")->isHidden();
            connectEnabled = Control<QPushButton>("btnConnect")->isEnabled();
            cancelled = true;
            way.Cancel(Form);
        });
        ticker.start();
        // Returns only when the attempt has ended.
        Connect(file, "");
        ticker.stop();

        EXPECT_TRUE(cancelled) << way.Name;
        EXPECT_EQ(statusWhileWaiting, QString("Connecting to 127.0.0.1:%1...").arg(server.Port())) << way.Name;
        EXPECT_TRUE(cancelShown) << way.Name;
        EXPECT_TRUE(helpHidden) << way.Name;  // Cancel stands in its place
        EXPECT_FALSE(connectEnabled) << way.Name;
        // At most one more tick may arrive after Cancel, so the attempt must end without waiting
        // on further loop turns.
        EXPECT_LE(turnsAfterCancel, 1) << way.Name;
        EXPECT_TRUE(ReportedExceptions().empty()) << way.Name;
        EXPECT_EQ(Status(), "Not Connected.") << way.Name;
        EXPECT_FALSE(Logon.IsConnected()) << way.Name;
        EXPECT_TRUE(Form->isVisible()) << way.Name;
        EXPECT_TRUE(Control<QPushButton>("btnCancel")->isHidden()) << way.Name;
        EXPECT_FALSE(Control<QPushButton>("btnHelp")->isHidden()) << way.Name;
        EXPECT_TRUE(Control<QPushButton>("btnConnect")->isEnabled()) << way.Name;
        // The server must see its connection closed from the client side, and the socket count,
        // thread count and local port must all be back to their starting state.
        EXPECT_TRUE(server.NextConnectionClosedByClient()) << way.Name;
        EXPECT_EQ(OpenSockets(), sockets) << way.Name;
        EXPECT_EQ(OwnThreads(), threads) << way.Name;
        EXPECT_TRUE(LoopbackPortFree(localPort)) << way.Name;
    }
}

// No to the unknown host key is the user's choice, not a fault: no report,
// the dialog stays open with a note, and nothing is stored or sent.
TEST_F(SqliteLogonForm, DeclinedHostKeyLeavesTheDialogOpenWithANote)
{
    // Needs a real SSH server, and is skipped when none can be started.
    SKIP_WITHOUT_SSHD();
    TTestSshd sshd;
    sshd.Start();
    const std::string file = Dir.File("plain.db");
    CreateDatabaseFile(file);
    UseSSH(sshd.Port(), sshd.UserName());
    std::vector<std::string> questions;
    // The callback records the host-key question and answers No.
    Logon.GetSSHConnection()->ConfirmHostKey = [&](const std::string& question) {
        questions.push_back(question);
        return false;
    };
    Form->show();
    Connect(file, "");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_THAT(questions[0], HasSubstr("Are you sure you want to continue connecting?"));
    EXPECT_TRUE(ReportedExceptions().empty());
    EXPECT_EQ(Status(), TDBLogonForm::HostKeyDeclinedText);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_FALSE(Logon.IsConnected());
    EXPECT_FALSE(Logon.GetSSHConnection()->IsConnected());
    // Declining must not write the host key to the known-hosts file.
    EXPECT_FALSE(std::filesystem::exists(Logon.GetSSHConnection()->GetKnownHostsFile()));
}
