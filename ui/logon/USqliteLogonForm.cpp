/*
 * Builds the SQLite logon dialog on top of the shared logon form and supplies the SQLite steps of
 * its connect sequence. The constructor builds two tab pages, database and SSH, and only then
 * calls BindSharedControls, which finds lblConnect, btnConnect, btnCancel, btnHelp and
 * cbbRecentDatabases by the object names set here. LoadFromOption and SaveToOption move values
 * between the controls and the logon options. During Connect, ValidateInput requires a file name
 * and BeforeConnect makes it absolute. PrepareDatabase offers to create a missing file.
 * ConnectDatabase opens the file, first with the cipher the options remember and then with no
 * named cipher, and stores the cipher that worked.
 */
#include "ui/logon/USqliteLogonForm.h"

#include "core/UAppUtils.h"
#include "core/UBoolText.h"
#include "ui/common/UControlUtils.h"
#include "core/UExceptions.h"
#include "core/UStringUtils.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "db/UDBLogon.h"
#include "db/USSHConnection.h"
#include "db/USqliteDBLogonOption.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbScript.h"
#include "ui/common/UAccessibleNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace {
// The error_code overload does not throw: a path that cannot be checked counts as missing, so
// PrepareDatabase would offer to create it.
bool FileExists(const std::string& fileName)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(fileName), error);
}

// The buddy lets the caption's & shortcut, such as Alt+R for "&Recent Databases", move focus to
// the field.
QLabel* AddRow(QFormLayout* form, const char* labelName, const QString& caption, QWidget* field)
{
    auto* label = NewPlainLabel(caption);
    label->setObjectName(labelName);
    label->setBuddy(field);
    form->addRow(label, field);
    return label;
}

QCheckBox* NewCheckBox(const char* name, const QString& caption, bool checked)
{
    auto* box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setChecked(checked);
    return box;
}

// A masked edit shows placeholder characters instead of the typed password.
QLineEdit* NewEdit(const char* name, bool masked)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    if (masked)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}
}

TSqliteLogonForm::TSqliteLogonForm(QWidget* parent) : TDBLogonForm(parent)
{
    setObjectName("SqliteLogonForm");
    setWindowTitle("Logon");
    // BuildLayout must come first, because BindSharedControls looks the shared controls up by the
    // object names given there.
    BuildLayout();
    BindSharedControls();
}

void TSqliteLogonForm::BuildLayout()
{
    auto* pages = new QTabWidget;
    pages->setObjectName("pgcLogon");

    auto* databasePage = new QWidget;
    databasePage->setObjectName("tsDatabase");
    auto* databaseForm = new QFormLayout(databasePage);
    auto* recent = new QComboBox;
    // This name, and lblConnect, btnConnect, btnCancel and btnHelp below, are the names
    // BindSharedControls searches for.
    recent->setObjectName("cbbRecentDatabases");
    recent->setEditable(false);
    recent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // Sets the combo's width to about 30 characters, whatever the entries hold.
    recent->setMinimumContentsLength(30);
    AddRow(databaseForm, "Label1", "&Recent Databases", recent);

    edtSqliteFile = NewEdit("edtSqliteFile", false);
    btnSqliteFile = new QToolButton;
    btnSqliteFile->setObjectName("btnSqliteFile");
    btnSqliteFile->setText("...");
    btnSqliteFile->setAccessibleName("Choose Sqlite File");
    auto* fileRow = new QHBoxLayout;
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->addWidget(edtSqliteFile);
    fileRow->addWidget(btnSqliteFile);
    auto* fileBox = new QWidget;
    fileBox->setLayout(fileRow);
    // The row widget holds both the edit and the button, so the label is pointed at the edit
    // itself for its shortcut.
    SetLabelBuddy(AddRow(databaseForm, "lblFile", "Sqlite &File", fileBox), edtSqliteFile);

    edtPassword = NewEdit("edtPassword", true);
    AddRow(databaseForm, "lbPassword", "&Password", edtPassword);
    chkSavePassword = NewCheckBox("chkSavePassword", "Save Password", false);
    chkUseUnicode = NewCheckBox("chkUseUnicode", "Use Unicode", true);
    auto* checks = new QHBoxLayout;
    checks->addWidget(chkSavePassword);
    checks->addWidget(chkUseUnicode);
    checks->addStretch();
    databaseForm->addRow(QString(), checks);
    pages->addTab(databasePage, "Database");

    auto* sshPage = new QWidget;
    sshPage->setObjectName("tsSSH");
    auto* sshForm = new QFormLayout(sshPage);
    chkUseSSH = NewCheckBox("chkUseSSH", "Use SSH Tunnel", false);
    sshForm->addRow(QString(), chkUseSSH);
    // A SQLite file is never reached through the tunnel: say so before anyone
    // fills the tab hoping to open a file on the SSH host.
    auto* sshNote = NewPlainLabel("The database file is opened on this computer; the tunnel only forwards a port.");
    sshNote->setObjectName("lblSSHNote");
    sshNote->setWordWrap(true);
    sshForm->addRow(sshNote);
    edtSSHHost = NewEdit("edtSSHHost", false);
    AddRow(sshForm, "lblSSHHost", "SSH &Host", edtSSHHost);
    edtSSHPort = new QSpinBox;
    edtSSHPort->setObjectName("edtSSHPort");
    // Ports run from 1 to 65535, with the usual SSH default of 22; LoadFromOption also falls back
    // to 22 when the stored port is zero or less.
    edtSSHPort->setRange(1, 65535);
    edtSSHPort->setValue(22);
    AddRow(sshForm, "lblSSHPort", "SSH P&ort", edtSSHPort);
    edtSSHUserName = NewEdit("edtSSHUserName", false);
    AddRow(sshForm, "lblSSHUserName", "&User Name", edtSSHUserName);
    edtSSHPassword = NewEdit("edtSSHPassword", true);
    AddRow(sshForm, "lblSSHPassword", "SSH Pass&word", edtSSHPassword);
    chkSSHSavePassword = NewCheckBox("chkSSHSavePassword", "Save SSH Password", false);
    sshForm->addRow(QString(), chkSSHSavePassword);
    pages->addTab(sshPage, "SSH");

    auto* status = NewPlainLabel("Not Connected");
    status->setObjectName("lblConnect");
    auto* connectButton = new QPushButton("Connect");
    connectButton->setObjectName("btnConnect");
    connectButton->setDefault(true);
    connectButton->setAutoDefault(true);
    // Shown while a connect waits on an SSH server.
    auto* cancelButton = new QPushButton("Cancel");
    cancelButton->setObjectName("btnCancel");
    // With autoDefault off, Enter still presses the default Connect button while Cancel or Help
    // has focus.
    cancelButton->setAutoDefault(false);
    auto* helpButton = new QPushButton("Help");
    helpButton->setObjectName("btnHelp");
    helpButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status, 1);
    buttons->addWidget(connectButton);
    buttons->addWidget(cancelButton);
    buttons->addWidget(helpButton);

    auto* panel = new QVBoxLayout(this);
    panel->addWidget(pages);
    panel->addLayout(buttons);
    // The dialog takes the layout's size and cannot be resized; 394 pixels is its least width.
    panel->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(394);

    // Tab order on the Database page: recent list, file, its browse button, password, then the two
    // check boxes.
    setTabOrder(recent, edtSqliteFile);
    setTabOrder(edtSqliteFile, btnSqliteFile);
    setTabOrder(btnSqliteFile, edtPassword);
    setTabOrder(edtPassword, chkSavePassword);
    setTabOrder(chkSavePassword, chkUseUnicode);

    connect(btnSqliteFile, &QToolButton::clicked, this, [this] { ChooseFile(); });
    connect(chkUseSSH, &QCheckBox::toggled, this, [this] { EnableSSHControls(); });
    // Runs once here so the SSH fields start disabled, matching the unchecked box.
    EnableSSHControls();
}

void TSqliteLogonForm::ShowFirstPage()
{
    // Found by the object name given in BuildLayout.
    auto* pages = findChild<QTabWidget*>("pgcLogon");
    pages->setCurrentIndex(0);
    edtSqliteFile->setFocus(Qt::OtherFocusReason);
}

void TSqliteLogonForm::EnableSSHControls()
{
    const bool on = chkUseSSH->isChecked();
    // chkUseSSH itself and the note stay enabled, so the tunnel can be switched back on.
    for (QWidget* control : std::initializer_list<QWidget*>{edtSSHHost, edtSSHPort, edtSSHUserName, edtSSHPassword,
                                                            chkSSHSavePassword})
        control->setEnabled(on);
}

std::string TSqliteLogonForm::FileName() const
{
    // Surrounding spaces are cut, so " a.db " is treated as "a.db" everywhere the form reads the
    // file name.
    return TrimText(FromQ(edtSqliteFile->text()));
}

std::string TSqliteLogonForm::PasswordText() const
{
    // Trimmed like the file name; this is the value SaveToOption stores and the opens use.
    return TrimText(FromQ(edtPassword->text()));
}

TSqliteDBLogonOption* TSqliteLogonForm::SqliteOption() const
{
    // Null when no option is set or the option is not the SQLite kind; callers check before use.
    return dynamic_cast<TSqliteDBLogonOption*>(GetDBLogonOption());
}

void TSqliteLogonForm::ChooseFile()
{
    // An empty box starts the file chooser in the documents folder; the box changes only when the
    // chooser returns true.
    std::string path = FileName();
    if (path.empty())
        path = GetDocumentsDir();
    // An existing file or the name of a new one, which Connect creates.
    if (TUserServices::Get().ChooseOpenOrNewFile("Sqlite File", FileFilter, DefaultExt, path))
        edtSqliteFile->setText(ToQ(path));
}

void TSqliteLogonForm::BeforeConnect()
{
    // A relative name means the program's working folder, which the user
    // does not see: the box, the question and the recent list name the file
    // by its full path.
    const std::filesystem::path typed(FileName());
    // Absolute names are left as typed.
    if (!typed.is_relative())
        return;
    std::error_code error;
    // Example: "data/../a.db" typed while working in "/home/u" becomes "/home/u/data/../a.db",
    // which lexically_normal shows as "/home/u/a.db".
    const std::filesystem::path full = std::filesystem::absolute(typed, error);
    // If absolute fails, the box keeps the relative name.
    if (!error)
        edtSqliteFile->setText(ToQ(full.lexically_normal().string()));
}

void TSqliteLogonForm::InitForm()
{
    // This program has one database factory, so the list has no prefix.
    PrepareRecentList(std::string());
    // update schedules a repaint with the loaded values.
    update();
}

bool TSqliteLogonForm::ValidateInput()
{
    // Checked after trimming, so a name of only spaces counts as empty.
    if (!FileName().empty())
        return true;
    TUserServices::Get().ShowMessage("Please input Sqlite file name.", TMsgKind::Warning);
    // Focus goes to the file box so the user can type the name at once.
    TrySetFocus(edtSqliteFile);
    return false;
}

void TSqliteLogonForm::PrepareDatabase()
{
    const std::string file = FileName();
    // An existing file needs no preparation; ConnectDatabase opens it.
    if (FileExists(file))
        return;
    // No is the default answer. Any answer but Yes throws EAbort, which Connect treats as a
    // cancel: it restores the mode status and passes the abort on.
    if (TUserServices::Get().Ask("Create the database file " + file + "?", mbYes | mbNo, mbNo) != mbYes)
        throw EAbort();
    // The connection holds the dialog's values by now (Connect applied
    // them): the new file gets the password of the box and nothing else.
    TDbConnection& connection = RequireConnection();
    // Closed first so that SetDatabase takes effect on the next open.
    connection.Disconnect();
    connection.SetDatabase(file);
    const std::string password = PasswordText();
    // With a password the file is opened with NewFileCipher; without one, with no cipher and an
    // empty password.
    TDBLogon::OpenDatabase(connection, password.empty() ? std::string() : NewFileCipher, password, true);
    // Writing the header page now makes the new file a database (encrypted
    // at once when there is a password) rather than an empty file.
    TDbScript script(&connection);
    script.SetSql("PRAGMA user_version = 0");
    script.Execute();
    // Closed again so that ConnectDatabase opens the new file the same way as an existing one.
    connection.Disconnect();
}

void TSqliteLogonForm::ConnectDatabase()
{
    TDbConnection& connection = RequireConnection();
    TSqliteDBLogonOption* option = SqliteOption();
    // As in the base version, the tunnel starts before the file opens, and only when the options
    // ask for SSH.
    if (option && option->UseSSH && GetSSHConnection())
        TDBLogon::StartSSHTunnel(connection, *GetSSHConnection());
    const std::string password = PasswordText();
    // Without a password the file opens plain and the remembered cipher is cleared, so a later
    // password starts from the search.
    if (password.empty()) {
        TDBLogon::OpenDatabase(connection, std::string(), std::string(), false);
        if (option)
            option->EncryptionAlgorithm.clear();
        return;
    }
    const std::string known = option ? option->EncryptionAlgorithm : std::string();
    // A remembered cipher is tried first. When it fails, or none is remembered, the open below
    // runs with no named cipher.
    if (!known.empty()) {
        try {
            TDBLogon::OpenDatabase(connection, known, password, false);
        } catch (const std::exception&) {
            connection.Disconnect();  // the file changed since: try every cipher
        }
    }
    if (!connection.IsConnected()) {
        try {
            TDBLogon::OpenDatabase(connection, std::string(), password, false);
        } catch (const std::exception& e) {
            connection.Disconnect();
            // A message M becomes "M\r\nMaybe you used a wrong password.\r\n", to which Connect
            // then adds GetErrorHint.
            throw std::runtime_error(std::string(e.what()) + "\r\n" + "Maybe you used a wrong password." + "\r\n");
        }
    }
    if (option)
        option->EncryptionAlgorithm = connection.GetOpenedCipher();
}

std::string TSqliteLogonForm::GetErrorHint() const
{
    // Two leading spaces set the hint apart from the message: for "/data/a.db" it reads "  Sqlite
    // file: /data/a.db".
    return "  Sqlite file: " + FileName();
}

void TSqliteLogonForm::LoadFromOption(TDBLogonOption& option)
{
    // Only a SQLite option carries a file name; for other kinds the box is left as it is.
    if (auto* sqlite = dynamic_cast<TSqliteDBLogonOption*>(&option))
        edtSqliteFile->setText(ToQ(sqlite->Database));
    // UseUnicode is text in the options; TextToBool reads it, with false as the fallback.
    chkUseUnicode->setChecked(TextToBool(option.UseUnicode, false));
    edtPassword->setText(ToQ(option.Password));
    chkSavePassword->setChecked(option.SavePassword);
    const TSSHConnectionOption& ssh = option.GetSSHOption();
    chkUseSSH->setChecked(option.UseSSH);
    edtSSHHost->setText(ToQ(ssh.SSHHost));
    // A stored port of zero or less shows 22.
    edtSSHPort->setValue(ssh.SSHPort > 0 ? ssh.SSHPort : 22);
    edtSSHUserName->setText(ToQ(ssh.SSHUserName));
    edtSSHPassword->setText(ToQ(ssh.SSHPassword));
    chkSSHSavePassword->setChecked(ssh.SSHSavePassword);
}

void TSqliteLogonForm::SaveToOption(TDBLogonOption& option)
{
    if (auto* sqlite = dynamic_cast<TSqliteDBLogonOption*>(&option))
        sqlite->Database = FileName();
    option.Password = PasswordText();
    option.SavePassword = chkSavePassword->isChecked();
    // Stored as "True" or "False", the text that LoadFromOption reads back.
    option.UseUnicode = chkUseUnicode->isChecked() ? "True" : "False";
    TSSHConnectionOption& ssh = option.GetSSHOption();
    option.UseSSH = chkUseSSH->isChecked();
    // The host and user name are trimmed; the SSH password is kept exactly as typed.
    ssh.SSHHost = TrimText(FromQ(edtSSHHost->text()));
    ssh.SSHPort = edtSSHPort->value();
    ssh.SSHUserName = TrimText(FromQ(edtSSHUserName->text()));
    ssh.SSHPassword = FromQ(edtSSHPassword->text());
    ssh.SSHSavePassword = chkSSHSavePassword->isChecked();
}
