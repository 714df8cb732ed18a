/*
 * Runs the shared logon sequence for the database dialogs. A subclass builds its layout and calls
 * BindSharedControls, which looks the shared controls up by object name and routes Connect,
 * Cancel, Help and the recent-list combo to this class. Connect calls the subclass steps in a
 * fixed order (ValidateInput, BeforeConnect, SaveToOption, the option's apply to connection and
 * tunnel, PrepareDatabase, ConnectDatabase) and reports each outcome through SetStatus on
 * lblConnect. While it runs, Connecting and Work are set, so reject and CancelConnect reach the
 * running attempt. Two scoped helpers hold the wait cursor and, for SSH, the disabled window
 * state.
 */
#include "ui/logon/UDBLogonForm.h"

#include "ui/common/UControlUtils.h"
#include "core/UExceptions.h"
#include "core/ULog.h"
#include "core/ULongWork.h"
#include "core/ULogger.h"
#include "core/UStringUtils.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "db/UDBLogon.h"
#include "db/UDBLogonOption.h"
#include "db/USSHConnection.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/ssh/USshSession.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/UCommandGuard.h"
#include "ui/common/UHelpSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>

#include <optional>
#include <stdexcept>
#include <vector>

namespace {
const QColor SuccessColor(0, 128, 0);
const QColor FailureColor(255, 0, 0);

// The wait cursor on a window for the life of the object, restored however
// the scope ends.
class TWaitCursor {
public:
    // Pairs with the destructor: the cursor set here is unset on every exit from the owning scope,
    // a thrown exception included.
    explicit TWaitCursor(QWidget* window) : Window(window) { Window->setCursor(Qt::WaitCursor); }
    ~TWaitCursor() { Window->unsetCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    QWidget* Window;
};

// For the life of the object: the window's controls disabled but the status
// and Cancel, Cancel shown in the place of Help, and the tunnel calling back
// while it waits.
class TConnectingState {
public:
    TConnectingState(QWidget* window, QWidget* status, QPushButton* cancel, QPushButton* help,
                     TSSHConnection* tunnel, TSSHWaitHook hook)
        : Cancel(cancel), Help(help), Tunnel(tunnel)
    {
        // Only direct children that were enabled get disabled and recorded, so a control that was
        // already disabled before the connect stays disabled afterwards.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child != status && child != cancel && child->isEnabled()) {
                child->setEnabled(false);
                Disabled.push_back(child);
            }
        // Help's earlier visibility is kept because embedded mode hides it; the destructor
        // restores that state rather than always showing Help.
        HelpShown = !Help->isHidden();
        Help->hide();
        Cancel->show();
        // Without a tunnel no hook is installed, and for the same reason the destructor leaves the
        // tunnel alone.
        if (Tunnel)
            Tunnel->WaitHook = std::move(hook);
    }
    ~TConnectingState()
    {
        // The hook is cleared first, so the tunnel no longer calls back into the window once the
        // waiting state ends.
        if (Tunnel)
            Tunnel->WaitHook = nullptr;
        Cancel->hide();
        Help->setVisible(HelpShown);
        for (QWidget* child : Disabled)
            child->setEnabled(true);
    }
    TConnectingState(const TConnectingState&) = delete;
    TConnectingState& operator=(const TConnectingState&) = delete;

private:
    QPushButton* Cancel;
    QPushButton* Help;
    bool HelpShown = true;
    TSSHConnection* Tunnel;
    std::vector<QPointer<QWidget>> Disabled;
};
}

TDBLogonForm::TDBLogonForm(QWidget* parent) : QDialog(parent) {}

TDBLogonForm::~TDBLogonForm() = default;

void TDBLogonForm::BindSharedControls()
{
    lblConnect = FindComponentOrRaise<QLabel>(this, "lblConnect");
    btnConnect = FindComponentOrRaise<QPushButton>(this, "btnConnect");
    btnHelp = FindComponentOrRaise<QPushButton>(this, "btnHelp");
    btnCancel = FindComponentOrRaise<QPushButton>(this, "btnCancel");
    // Stays hidden until a connect waits on SSH; TConnectingState shows it and hides it again.
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelConnect(); });
    cbbRecentDatabases = FindComponentOrRaise<QComboBox>(this, "cbbRecentDatabases");
    connect(btnConnect, &QPushButton::clicked, this, [this] { RunGuarded([this] { Connect(); }); });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            // Before a connection is set, Help opens the SQLite page,
            // "/database/sqlite_logon.html".
            const std::string provider = Connection ? Connection->GetProviderName() : std::string("SQLite");
            OpenHelpPage(HelpPagePath(provider));
        });
    });
    // activated fires on the user's pick, not on setCurrentIndex, which is why PrepareRecentList
    // loads its first entry itself.
    connect(cbbRecentDatabases, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] { LoadRecentEntry(FromQ(cbbRecentDatabases->itemText(index))); });
    });
}

TDBLogonOption& TDBLogonForm::RequireOption() const
{
    if (!DBLogonOption)
        throw std::logic_error("The logon dialog has no logon options.");
    return *DBLogonOption;
}

TDbConnection& TDBLogonForm::RequireConnection() const
{
    if (!Connection)
        throw std::logic_error("The logon dialog has no connection.");
    return *Connection;
}

void TDBLogonForm::SetConnection(TDbConnection* connection)
{
    Connection = connection;
    InitForm();
}

void TDBLogonForm::PrepareRecentList(const std::string& prefix)
{
    TDBLogonOption& option = RequireOption();
    option.OpenRecentList(prefix);
    TStringList items;
    option.FillRecentList(items);
    cbbRecentDatabases->clear();
    for (const std::string& item : items)
        cbbRecentDatabases->addItem(ToQ(item));
    FitComboDropDownWidth(cbbRecentDatabases);
    // With an empty list the controls keep their current values.
    if (cbbRecentDatabases->count() > 0) {
        cbbRecentDatabases->setCurrentIndex(0);
        LoadRecentEntry(FromQ(cbbRecentDatabases->itemText(0)));
    }
}

void TDBLogonForm::LoadRecentEntry(const std::string& description)
{
    TDBLogonOption& option = RequireOption();
    option.LoadRecent(description);
    LoadFromOption(option);
}

void TDBLogonForm::SetFormUseMode(TFormUseMode mode)
{
    FormUseMode = mode;
    if (mode == TFormUseMode::Logon)
        setWindowTitle(LogonCaption);
    const bool buttonsShown = mode != TFormUseMode::Embedded;
    btnConnect->setVisible(buttonsShown);
    btnHelp->setVisible(buttonsShown);
    lblConnect->setVisible(buttonsShown);
    btnConnect->setText(mode == TFormUseMode::Test ? "Test Connection" : "Connect");
    // The first call records the layout's own minimum width. A later change from test mode back to
    // another mode then restores that width instead of keeping the widened test width.
    if (ConnectButtonWidth < 0)
        ConnectButtonWidth = btnConnect->minimumWidth();
    // In test mode the minimum is the size hint plus 16 pixels: a hint of 110 gives 126.
    btnConnect->setMinimumWidth(mode == TFormUseMode::Test ? btnConnect->sizeHint().width() + 16 : ConnectButtonWidth);
    ShowModeStatus();
}

void TDBLogonForm::ShowModeStatus()
{
    // Test mode shows an empty status before connecting; the other modes show "Not Connected.".
    SetStatus(FormUseMode == TFormUseMode::Test ? QString() : QString("Not Connected."), palette().color(QPalette::WindowText));
}

void TDBLogonForm::SetStatus(const QString& text, const QColor& color)
{
    QPalette palette = lblConnect->palette();
    palette.setColor(QPalette::WindowText, color);
    lblConnect->setPalette(palette);
    lblConnect->setText(text);
    // repaint rather than update, so the text shows at once even while a connect keeps the event
    // loop busy.
    lblConnect->repaint();
}

void TDBLogonForm::ShowDialog()
{
    // An already visible dialog is brought to the front instead of starting a second modal loop.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    ShowFirstPage();
    exec();
}

void TDBLogonForm::CancelConnect()
{
    if (Work)
        Work->Stop();
}

void TDBLogonForm::reject()
{
    // Esc or closing the window during a connect only stops the attempt; the dialog stays open.
    if (Connecting) {
        CancelConnect();
        return;
    }
    QDialog::reject();
}

bool TDBLogonForm::KeepWindowAlive()
{
    // True when no connect runs; otherwise the running work decides, and the SSH wait goes on or
    // stops by this result.
    return !Work || Work->KeepAlive();
}

void TDBLogonForm::Connect()
{
    // Keeps a second connect from entering while the first waits, for instance through events
    // handled by the SSH wait hook.
    if (Connecting)
        return;
    const QScopedValueRollback<bool> running(Connecting, true);
    TLongWork work;
    // Declared after work, so this rollback runs first and Work is reset to null before the
    // TLongWork it points to is destroyed.
    const QScopedValueRollback<TLongWork*> working(Work, &work);
    // Invalid input returns before any status change; the rollbacks still clear Connecting and
    // Work.
    if (!ValidateInput())
        return;
    BeforeConnect();
    SetStatus("Connecting ...", palette().color(QPalette::WindowText));
    repaint();
    {
        TWaitCursor waitCursor(this);
        // Declared outside the try, so the disabled controls and the Cancel button persist through
        // the catch handlers and end with the enclosing block.
        std::optional<TConnectingState> waiting;
        try {
            // The controls reach the connection first, so that nothing of an
            // earlier logon (a password, a file) takes part in this one.
            TDBLogonOption& option = RequireOption();
            SaveToOption(option);
            // The waiting state is set up only when the options ask for SSH and a tunnel object
            // exists.
            if (option.UseSSH && SSHConnection) {
                waiting.emplace(this, lblConnect, btnCancel, btnHelp, SSHConnection, [this] { return KeepWindowAlive(); });
                const TSSHConnectionOption& ssh = option.GetSSHOption();
                SetStatus(ToQ("Connecting to " + TSshSession::ServerTextOf(ssh.SSHHost, ssh.SSHPort) + "..."),
                          palette().color(QPalette::WindowText));
            }
            // With a tunnel object, both the connection and the tunnel get the options, whether or
            // not UseSSH is set.
            if (SSHConnection)
                option.ApplyToLogon(RequireConnection(), *SSHConnection);
            else
                option.ApplyToConnection(RequireConnection());
            PrepareDatabase();
            ConnectDatabase();
            if (Connection->IsConnected()) {
                // Only a connection that ended up open is added to the recent list.
                option.SaveRecent(option.GetConnectionDescription(*Connection));
                TLog::Global()->Debug(option.GetDescription());
            }
            SetStatus(FormUseMode == TFormUseMode::Test ? "Successful!" : "Connected.", SuccessColor);
        } catch (const EAbort&) {
            ShowModeStatus();  // the user said no or cancelled: nothing is open
            // The status first goes back to the mode's text, then the abort is rethrown so the
            // caller still sees it.
            throw;
        } catch (const ESSHHostKeyDeclined&) {
            // The user's choice, not a fault: the dialog stays for another try.
            SetStatus(HostKeyDeclinedText, palette().color(QPalette::WindowText));
            return;
        } catch (const std::exception& e) {
            SetStatus("Cannot Connect.", FailureColor);
            Announce(this, lblConnect->text());
            // The subclass hint is appended to the message: a message M becomes M followed
            // directly by GetErrorHint's text.
            throw std::runtime_error(e.what() + GetErrorHint());
        }
    }
    // Test and embedded modes, and a connect that did not open, leave the dialog open.
    if (FormUseMode == TFormUseMode::Logon && Connection->IsConnected())
        accept();
}

void TDBLogonForm::ConnectDatabase()
{
    TDbConnection& connection = RequireConnection();
    if (RequireOption().UseSSH && SSHConnection)
        TDBLogon::StartSSHTunnel(connection, *SSHConnection);
    TDBLogon::OpenDatabase(connection, connection.GetSpecificOption("EncryptionAlgorithm"), connection.GetPassword(),
                           false);
}

std::string TDBLogonForm::HelpPagePath(const std::string& providerName)
{
    std::string kind = LowerCaseAscii(providerName);
    // "SQL Server" becomes "mssql", giving "/database/mssql_logon.html"; any other name is only
    // lower-cased.
    if (kind == "sql server")
        kind = "mssql";
    return "/database/" + kind + "_logon.html";
}
