/*
 * The main window holds menus, a toolbar and actions for logon, SQL pages, LOB import and export
 * and tasks, a left panel with the object tree, and a tab widget of child pages run by
 * TQuillaryFormManager. Commands are enabled from two flags, LoggedOn and StatementRuns;
 * SetLoggedOn and the statement watcher each set one and then call UpdateCommands. Commands that
 * use the connection refuse while a statement runs, and logging off or closing first asks every
 * page. The first show queues the initial logon, and Instance returns the last window constructed,
 * for as long as it lives.
 */
#include "ui/main/UMainForm.h"

#include "core/ULongWork.h"
#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"
#include "core/UUserServices.h"
#include "db/UDBDictionary.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectProvider.h"
#include "platform/sqlite/UDbConnection.h"
#include "ui/common/UCommandGuard.h"
#include "ui/common/UStatementGuard.h"
#include "ui/main/UDBFacade.h"
#include "ui/main/UDialogFactory.h"
#include "ui/common/UHelpSettings.h"
#include "ui/tree/UObjectTreeView.h"
#include "ui/main/UQuillaryFormManager.h"
#include "ui/main/UQuillaryOptionDlg.h"
#include "ui/common/UControlUtils.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// Set by the constructor and cleared by the destructor only when it still points to that window;
// Instance returns it.
TMainForm* MainForm = nullptr;

// The hint serves as both tooltip and status-bar text; an empty hint sets neither.
QAction* NewAction(QObject* owner, const char* name, const QString& caption, const QString& hint, bool enabled)
{
    auto* action = new QAction(caption, owner);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    action->setEnabled(enabled);
    return action;
}

// A menu entry of its own name that shows the action's caption and state
// and runs it; its visibility is its own.
QAction* NewActionEntry(QMenu* menu, const char* name, QAction* action)
{
    // pmTreePopup relies on this: hiding the tree menu's entry leaves the action's toolbar button
    // and its other menu entries alone.
    QAction* entry = menu->addAction(action->text());
    entry->setObjectName(QString::fromLatin1(name));
    entry->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::changed, entry, [entry, action] {
        entry->setText(action->text());
        entry->setEnabled(action->isEnabled());
    });
    QObject::connect(entry, &QAction::triggered, action, [action] { action->trigger(); });
    return entry;
}

QAction* NewMenuEntry(QMenu* menu, const char* name, const QString& caption, bool enabled = true)
{
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(QString::fromLatin1(name));
    entry->setEnabled(enabled);
    return entry;
}
}

TMainForm::TMainForm(const TMainFormContext& context, QWidget* parent) : QMainWindow(parent), Context(context)
{
    MainForm = this;
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quillary"));
    resize(862, 626);
    // Centred on the available area of the primary screen; without a primary screen the window
    // keeps its default position.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    // The actions come first because the menus, the toolbar and the commands refer to them, and
    // ConnectCommands needs btnTaskList from CreateToolBar.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreatePanels();
    ConnectCommands();

    DialogFactory = std::make_unique<TDialogFactory>();
    DBFacade = std::make_unique<TDBFacade>();
    DBFacade->SetDBObjectFactory(Context.DBObjects);
    // Needs pgcChild, so it follows CreatePanels.
    FormManager = std::make_unique<TQuillaryFormManager>(this, pgcChild);
    // Without a provider the watcher is given a null connection. Each change of the
    // running-statement flag re-evaluates which commands are enabled.
    WatchStatementRuns(Context.DBObjects ? Context.DBObjects->GetConnection() : nullptr, this, [this](bool runs) {
        StatementRuns = runs;
        UpdateCommands();
    });
}

TMainForm::~TMainForm()
{
    // Released in the body in this order, so the window's child widgets that these objects were
    // given, such as the pages and the tree menu, still exist at that point.
    DBObjectView.reset();
    DialogFactory.reset();
    DBFacade.reset();
    FormManager.reset();
    if (MainForm == this)
        MainForm = nullptr;
}

TMainForm* TMainForm::Instance()
{
    return MainForm;
}

void TMainForm::CreateActions()
{
    QStyle* s = style();
    // Apart from Exit, Log On is the only action enabled at start; the rest wait for
    // UpdateCommands after a logon.
    actLogon = NewAction(this, "actLogon", QStringLiteral("Log On"), QStringLiteral("LogOn"), true);
    actLogon->setIcon(s->standardIcon(QStyle::SP_DriveNetIcon));
    actLogoff = NewAction(this, "actLogoff", QStringLiteral("Log Off"), QStringLiteral("LogOff"), false);
    actLogoff->setIcon(s->standardIcon(QStyle::SP_DialogCloseButton));
    actNewSql = NewAction(this, "actNewSql", QStringLiteral("Query"), QStringLiteral("Open Sql Window"), false);
    actNewSql->setIcon(s->standardIcon(QStyle::SP_FileIcon));
    actEditData = NewAction(this, "actEditData", QStringLiteral("View/Edit Data"), QString(), false);
    actEditData->setIcon(s->standardIcon(QStyle::SP_FileDialogDetailedView));
    actOpen = NewAction(this, "actOpen", QStringLiteral("Open Sql"), QStringLiteral("Open Sql File"), false);
    actOpen->setIcon(s->standardIcon(QStyle::SP_DialogOpenButton));
    actExit = NewAction(this, "actExit", QStringLiteral("Exit"), QString(), true);
    actImportLob = NewAction(this, "actImportLob", QStringLiteral("Import LOB"), QStringLiteral("Import LOB"), false);
    actImportLob->setIcon(s->standardIcon(QStyle::SP_ArrowDown));
    actExportLob = NewAction(this, "actExportLob", QStringLiteral("Export LOB"), QStringLiteral("Export LOB"), false);
    actExportLob->setIcon(s->standardIcon(QStyle::SP_ArrowUp));
    actMergeLOBs = NewAction(this, "actMergeLOBs", QStringLiteral("Merge LOBs to a file"),
                             QStringLiteral("Merge LOBs to a file"), false);
    actOpenImportTask = NewAction(this, "actOpenImportTask", QStringLiteral("Import Lob Task"), QString(), false);
    actOpenExportTask = NewAction(this, "actOpenExportTask", QStringLiteral("Export Lob Task"), QString(), false);
    actCreateBatchFile = NewAction(this, "actCreateBatchFile", QStringLiteral("Create Batch File"), QString(), false);
}

void TMainForm::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(actNewSql);
    file->addAction(actOpen);
    mniLoadTask = file->addMenu(QStringLiteral("Load Task"));
    mniLoadTask->setObjectName(QStringLiteral("mniLoadTask"));
    // Disabled until a logon with no statement running, like its two task actions.
    mniLoadTask->setEnabled(false);
    mniLoadTask->addAction(actOpenImportTask);
    mniLoadTask->addAction(actOpenExportTask);
    file->addAction(actExit);

    QMenu* database = bar->addMenu(QStringLiteral("&Database"));
    database->setObjectName(QStringLiteral("mnuDatabase"));
    database->addAction(actLogon);
    database->addAction(actLogoff);

    // The object tree's pop-up menu carries the table commands; here they
    // are shown disabled.
    QMenu* table = bar->addMenu(QStringLiteral("&Table"));
    table->setObjectName(QStringLiteral("mnuTable"));
    NewMenuEntry(table, "mniRefresh", QStringLiteral("Refresh"), false);
    table->addAction(actEditData);
    NewMenuEntry(table, "mniViewTableInfo", QStringLiteral("View Table Info"), false);
    NewMenuEntry(table, "mniCreateTable", QStringLiteral("Create Table"), false);
    NewMenuEntry(table, "mniDropTable", QStringLiteral("Drop Table"), false);

    QMenu* tools = bar->addMenu(QStringLiteral("T&ools"));
    tools->setObjectName(QStringLiteral("mnuTools"));
    tools->addAction(actImportLob);
    tools->addAction(actExportLob);
    tools->addAction(actMergeLOBs);
    tools->addAction(actCreateBatchFile);
    ConnectGuarded(NewMenuEntry(tools, "ScheduledTasks1", QStringLiteral("Scheduled Tasks")), this,
                   [this] { ScheduledTasks1Click(); });
    ConnectGuarded(NewMenuEntry(tools, "Options1", QStringLiteral("Options")), this, [this] { Options1Click(); });

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    ConnectGuarded(NewMenuEntry(help, "mniContent", QStringLiteral("Content")), this, [this] { mniContentClick(); });
    help->addSeparator();
    ConnectGuarded(NewMenuEntry(help, "mniHomepage", QStringLiteral("Homepage")), this,
                   [this] { mniHomepageClick(); });
    ConnectGuarded(NewMenuEntry(help, "mniEmail", QStringLiteral("Support Email")), this,
                   [this] { mniEmailClick(); });
    help->addSeparator();
    ConnectGuarded(NewMenuEntry(help, "ShowLog1", QStringLiteral("Show Log")), this, [this] { ShowLog1Click(); });
    ConnectGuarded(NewMenuEntry(help, "Upgrade1", QStringLiteral("Check Latest Version")), this,
                   [this] { Upgrade1Click(); });
    ConnectGuarded(NewMenuEntry(help, "mniAbout", QStringLiteral("About")), this, [this] { mniAboutClick(); });
}

void TMainForm::CreateToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("Tools"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    ToolBar1->setIconSize(QSize(16, 16));
    const struct {
        const char* Name;
        QAction* Action;
    } buttons[] = {
        {"tbLogon", actLogon},          {"tbLogoff", actLogoff},         {nullptr, nullptr},
        {"tbOpen", actOpen},            {"ToolButton2", actEditData},    {"tbNewSql", actNewSql},
        {"btnImportLob", actImportLob}, {"btnExportLob", actExportLob},  {nullptr, nullptr},
    };
    // A null action marks a separator; each button gets its object name and a minimum size of
    // 79x36.
    for (const auto& b : buttons) {
        if (!b.Action) {
            ToolBar1->addSeparator();
            continue;
        }
        ToolBar1->addAction(b.Action);
        // This is the tool button that the toolbar made for the action, named after its table
        // entry.
        QWidget* button = ToolBar1->widgetForAction(b.Action);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setMinimumSize(79, 36);
    }
    btnTaskList = new QToolButton(ToolBar1);
    btnTaskList->setObjectName(QStringLiteral("btnTaskList"));
    btnTaskList->setText(QStringLiteral("Task List"));
    btnTaskList->setToolTip(QStringLiteral("Select Task"));
    btnTaskList->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    btnTaskList->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    btnTaskList->setMinimumSize(79, 36);
    // A plain button rather than an action; UpdateCommands enables it together with the connection
    // commands.
    btnTaskList->setEnabled(false);
    ToolBar1->addWidget(btnTaskList);
}

void TMainForm::CreatePanels()
{
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));

    pnlBg = new QWidget(Splitter1);
    pnlBg->setObjectName(QStringLiteral("pnlBg"));
    auto* panelLayout = new QVBoxLayout(pnlBg);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(2);

    pnlSchema = new QWidget(pnlBg);
    pnlSchema->setObjectName(QStringLiteral("pnlSchema"));
    // The schema row keeps a fixed height of 24 pixels, and the tree takes all the remaining
    // space.
    pnlSchema->setFixedHeight(24);
    lblSchema = NewPlainLabel(QStringLiteral("&Schema"), pnlSchema);
    lblSchema->setObjectName(QStringLiteral("lblSchema"));
    cbbSchema = new QComboBox(pnlSchema);
    cbbSchema->setObjectName(QStringLiteral("cbbSchema"));
    // Disabled here, and again by SetLoggedOn on logoff.
    cbbSchema->setEnabled(false);
    lblSchema->setBuddy(cbbSchema);
    auto* schemaLayout = new QHBoxLayout(pnlSchema);
    schemaLayout->setContentsMargins(2, 0, 2, 0);
    schemaLayout->addWidget(lblSchema);
    schemaLayout->addWidget(cbbSchema, 1);

    tvDB = new QTreeWidget(pnlBg);
    tvDB->setObjectName(QStringLiteral("tvDB"));
    tvDB->setHeaderHidden(true);
    tvDB->setRootIsDecorated(true);
    tvDB->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvDB->setAccessibleName(QStringLiteral("Database objects"));
    tvDB->setContextMenuPolicy(Qt::CustomContextMenu);

    panelLayout->addWidget(pnlSchema);
    panelLayout->addWidget(tvDB, 1);

    pgcChild = new QTabWidget(Splitter1);
    pgcChild->setObjectName(QStringLiteral("pgcChild"));
    pgcChild->setDocumentMode(true);
    pgcChild->tabBar()->setAccessibleName(QStringLiteral("Pages"));
    // Without pages the tab list has nothing to tell (a reader is told the
    // name of its current page) and nothing to do: it takes no focus then,
    // and a focus lost with the last page goes to the tree.
    PagesChanged(-1);
    // Connected after the initial call, so currentChanged re-enables focus when the first page is
    // added.
    connect(pgcChild, &QTabWidget::currentChanged, this, [this](int current) { PagesChanged(current); });

    Splitter1->addWidget(pnlBg);
    Splitter1->addWidget(pgcChild);
    Splitter1->setStretchFactor(1, 1);
    // 233 pixels go to the left panel and the rest of the current width to the pages; stretch
    // factor 1 gives any later growth to the pages.
    Splitter1->setSizes({233, width() - 233});
    setCentralWidget(Splitter1);

    pmTree = new QMenu(this);
    pmTree->setObjectName(QStringLiteral("pmTree"));
    // Only the View/Edit Data entry is kept, because pmTreePopup hides it when no object is
    // selected.
    pmiEditData = NewActionEntry(pmTree, "pmiEditData", actEditData);
    NewActionEntry(pmTree, "ImportLOB1", actImportLob);
    NewActionEntry(pmTree, "ExportLOB1", actExportLob);
    // Visibility is decided just before each showing of the menu.
    connect(pmTree, &QMenu::aboutToShow, this, [this] { RunGuarded([this] { pmTreePopup(); }); });
    // pos is in the tree's viewport coordinates, hence the mapping from the viewport.
    connect(tvDB, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { pmTree->popup(tvDB->viewport()->mapToGlobal(pos)); });
}

void TMainForm::ConnectCommands()
{
    const struct {
        QAction* Action;
        void (TMainForm::*Command)();
    } commands[] = {
        {actLogon, &TMainForm::actLogonExecute},
        {actLogoff, &TMainForm::actLogoffExecute},
        {actNewSql, &TMainForm::actNewSqlExecute},
        {actEditData, &TMainForm::actEditDataExecute},
        {actOpen, &TMainForm::actOpenExecute},
        {actExit, &TMainForm::actExitExecute},
        {actImportLob, &TMainForm::actImportLobExecute},
        {actExportLob, &TMainForm::actExportLobExecute},
        {actMergeLOBs, &TMainForm::actMergeLOBsExecute},
        {actOpenImportTask, &TMainForm::actOpenImportTaskExecute},
        {actOpenExportTask, &TMainForm::actOpenExportTaskExecute},
        {actCreateBatchFile, &TMainForm::actCreateBatchFileExecute},
    };
    // Each entry's member-function pointer is captured by value and called on this window when the
    // action triggers.
    for (const auto& c : commands)
        ConnectGuarded(c.Action, this, [this, command = c.Command] { (this->*command)(); });
    connect(btnTaskList, &QToolButton::clicked, this, [this] { RunGuarded([this] { btnTaskListClick(); }); });
}

void TMainForm::SetObjectView(std::unique_ptr<TObjectTreeView> view)
{
    // A null view only releases the previous one and stops here.
    DBObjectView = std::move(view);
    if (!DBObjectView)
        return;
    // A view with its own widget takes the place of the schema row and the built-in tree in the
    // left panel; those two are hidden, not deleted.
    if (QWidget* own = DBObjectView->Widget()) {
        pnlSchema->hide();
        tvDB->hide();
        own->setParent(pnlBg);
        pnlBg->layout()->addWidget(own);
        own->show();
    }
    // Either way, the view gets the tree menu, and its view-data requests run actEditDataExecute.
    DBObjectView->SetPopupMenu(pmTree);
    DBObjectView->SetViewDataHandler([this] { RunGuarded([this] { actEditDataExecute(); }); });
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Only the first show does the start-up work.
    if (FirstShowSeen)
        return;
    FirstShowSeen = true;
    // The automatic update notice, once, before the first logon.
    RunGuarded([this] { DialogFactory->ShowUpgradeNotify(); });
    // Queued, so that the logon dialog comes up over the window shown.
    QTimer::singleShot(0, this, [this] { RunGuarded([this] { FormActivate(); }); });
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A running statement ends first; the window closes once it returned.
    if (TLongWork::DeferUntilDone([self = QPointer<TMainForm>(this)] {
            if (self)
                self->close();
        })) {
        event->ignore();
        return;
    }
    bool canClose = true;
    // Asking the pages may bring a refusing page to the front and keep the window open.
    RunGuarded([this, &canClose] { canClose = FormManager->CanCloseAll(); });
    if (canClose)
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

void TMainForm::FormActivate()
{
    if (Activated)
        return;
    // Set first: a failing or cancelled first logon is not offered again.
    Activated = true;
    if (!DBFacade->IsConnected())
        actLogonExecute();
    // After the logon dialog the focus may be lost; if so, it goes to the tree.
    FocusTreeWhenLost();
    // The start-task dialog comes only after a successful logon, and ShowStartTaskOnLaunch shows
    // it at most once per run.
    if (DBFacade->IsConnected())
        DialogFactory->ShowStartTaskOnLaunch();
}

void TMainForm::FocusTree()
{
    // The tree the left panel shows: the tree view's own or the window's.
    for (QTreeWidget* tree : pnlBg->findChildren<QTreeWidget*>()) {
        // A hidden tree is skipped, for example the built-in one when a view supplies its own
        // widget. The first visible, enabled tree wins; with none, the focus stays where it is.
        if (tree->isVisibleTo(pnlBg) && tree->isEnabled()) {
            tree->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TMainForm::FocusTreeWhenLost()
{
    const QWidget* focused = focusWidget();
    // Focus on the tab bar also counts as lost. This runs after the first logon attempt and when
    // the last page has gone.
    if (!focused || !focused->isVisibleTo(this) || !focused->isEnabled() || focused == pgcChild->tabBar())
        FocusTree();
}

void TMainForm::PagesChanged(int current)
{
    // Tab focus, not click focus, once there is a current page; no focus at all without one.
    for (QWidget* pager : {static_cast<QWidget*>(pgcChild), static_cast<QWidget*>(pgcChild->tabBar())})
        pager->setFocusPolicy(current < 0 ? Qt::NoFocus : Qt::TabFocus);
    // Once the last page is gone with the control that had the focus.
    if (current < 0)
        QTimer::singleShot(0, this, [this] { FocusTreeWhenLost(); });
}

void TMainForm::SetLoggedOn(bool loggedOn)
{
    LoggedOn = loggedOn;
    UpdateCommands();
    // Logging on does not enable the schema box here.
    if (!loggedOn)
        cbbSchema->setEnabled(false);
}

void TMainForm::UpdateCommands()
{
    // These three need only the logon, not an idle connection.
    for (QAction* action : {actNewSql, actOpen, actCreateBatchFile})
        action->setEnabled(LoggedOn);
    // These work on the connection, which a running statement has.
    const bool connection = LoggedOn && !StatementRuns;
    for (QAction* action :
         {actExportLob, actImportLob, actMergeLOBs, actOpenImportTask, actOpenExportTask, actEditData, actLogoff})
        action->setEnabled(connection);
    mniLoadTask->setEnabled(connection);
    btnTaskList->setEnabled(connection);
    // Log On is offered only while logged off, whatever a statement does.
    actLogon->setEnabled(!LoggedOn);
}

bool TMainForm::RefuseWhileStatementRuns() const
{
    // Passes the provider's connection, or null when there is no provider, to the free function of
    // the same name.
    return ::RefuseWhileStatementRuns(Context.DBObjects ? Context.DBObjects->GetConnection() : nullptr);
}

bool TMainForm::Logon()
{
    if (!Context.DBObjects)
        return false;
    TDBLogon* logon = Context.DBObjects->GetLogon();
    // Any current connection is closed first; the result is the dialog's own result.
    logon->Logoff();
    return logon->LogonWithDialog();
}

void TMainForm::actLogonExecute()
{
    if (!Logon())
        return;
    // The dictionary is fetched again at each logon and may be null; in that case the title
    // caption and the Edit Data SQL are empty.
    Dictionary = Context.DBObjects->GetDictionary();
    if (DBObjectView)
        DBObjectView->SetDBObjectFactory(Context.DBObjects);
    SetLoggedOn(true);
    const TDbConnection* connection = Context.DBObjects->GetConnection();
    const std::string caption = Dictionary ? Dictionary->GetConnectionCaption() : std::string();
    // Example: provider name P and caption C give a title ending in "-- P (C)".
    setWindowTitle(ToQ("SqliteQuillary -- " + connection->GetProviderName() + " (" + caption + ")"));
    // The keys go on in the tree of the database just opened.
    FocusTree();
}

void TMainForm::actLogoffExecute()
{
    // Refused while a statement runs, before any page is asked.
    if (RefuseWhileStatementRuns())
        return;
    // The pages go first, so that their statements are finished before the
    // connection closes; a page with unposted edits may keep the logon.
    if (!FormManager->CanCloseAll())
        return;
    FormManager->CloseAll();
    // If the connection is still open afterwards, the pages are gone but the window stays logged
    // on.
    if (!DBFacade->Logoff())
        return;
    // The tree is cleared only after the connection has closed.
    if (DBObjectView)
        DBObjectView->Clear();
    SetLoggedOn(false);
    setWindowTitle(QStringLiteral("SqliteQuillary -- Not Logged On"));
    FocusTree();
}

void TMainForm::actNewSqlExecute()
{
    // The SQL page opens even while a statement runs; only the logon is needed.
    FormManager->OpenSqlForm(QStringLiteral("Query"));
}

void TMainForm::actOpenExecute()
{
    std::string fileName;
    if (!TUserServices::Get().ChooseOpenFile("Open Sql", "Sql file (*.sql)|*.sql|All (*.*)|*.*", fileName))
        return;
    // The file's lines, joined with this platform's line break.
    std::string text = LoadTextFile(fileName);
    // Each CRLF loses its CR, and the search resumes at the remaining LF. Example: "a\r\nb\r\n"
    // becomes "a\nb\n".
    for (size_t pos = text.find("\r\n"); pos != std::string::npos; pos = text.find("\r\n", pos))
        text.erase(pos, 1);
    // If the page failed to open (null), it gets no text.
    if (TSqlPage* page = FormManager->OpenSqlForm(QStringLiteral("Open Sql")))
        page->SetSqlText(text);
}

void TMainForm::actEditDataExecute()
{
    if (RefuseWhileStatementRuns())
        return;
    const std::string name = DBObjectView ? DBObjectView->GetSelectedObject() : std::string();
    // An empty name means there is no view or no selected object.
    if (name.empty()) {
        TUserServices::Get().ShowMessage("Please select a table or view.");
        return;
    }
    TSqlPage* page = FormManager->OpenSqlForm(ToQ("Edit " + name));
    if (!page)
        return;
    // The page runs the dictionary's select-all statement for the view's schema and the selected
    // object.
    page->SetSqlText(Dictionary ? Dictionary->GetSelectAllSql(DBObjectView->GetSchema(), name) : std::string());
    page->RunSql();
}

void TMainForm::actImportLobExecute()
{
    if (RefuseWhileStatementRuns())
        return;
    // Without a view, an empty schema and table are passed on.
    const std::string table = DBObjectView ? DBObjectView->GetSelectedTable() : std::string();
    const std::string schema = DBObjectView ? DBObjectView->GetSchema() : std::string();
    FormManager->ShowImportForm(schema, table);
}

void TMainForm::actExportLobExecute()
{
    if (RefuseWhileStatementRuns())
        return;
    const std::string table = DBObjectView ? DBObjectView->GetSelectedTable() : std::string();
    const std::string schema = DBObjectView ? DBObjectView->GetSchema() : std::string();
    FormManager->ShowExportForm(schema, table);
}

void TMainForm::actMergeLOBsExecute()
{
    if (RefuseWhileStatementRuns())
        return;
    FormManager->ShowMergeForm();
}

void TMainForm::actOpenImportTaskExecute()
{
    if (RefuseWhileStatementRuns())
        return;
    std::string fileName;
    // Nothing happens when the chooser is cancelled.
    if (TUserServices::Get().ChooseOpenFile("Open", "Import Lob Task (*.ilt)|*.ilt", fileName))
        OpenImportTask(fileName);
}

void TMainForm::actOpenExportTaskExecute()
{
    if (RefuseWhileStatementRuns())
        return;
    std::string fileName;
    if (TUserServices::Get().ChooseOpenFile("Open", "Export Lob Task (*.elt)|*.elt", fileName))
        OpenExportTask(fileName);
}

void TMainForm::OpenImportTask(const std::string& fileName)
{
    // Checked again here for callers that reach OpenImportTask directly, not through the action.
    if (RefuseWhileStatementRuns())
        return;
    FormManager->OpenImportTask(fileName);
}

void TMainForm::OpenExportTask(const std::string& fileName)
{
    if (RefuseWhileStatementRuns())
        return;
    FormManager->OpenExportTask(fileName);
}

void TMainForm::actCreateBatchFileExecute()
{
    // Does nothing when the context has no handler.
    if (Context.CreateBatchFile)
        Context.CreateBatchFile();
}

void TMainForm::actExitExecute()
{
    // close() returns false when closeEvent ignored the close (deferred, or a page refused), and
    // the program then keeps running.
    if (close())
        QCoreApplication::quit();
}

void TMainForm::btnTaskListClick()
{
    if (RefuseWhileStatementRuns())
        return;
    DialogFactory->ShowStartTask();
}

void TMainForm::pmTreePopup()
{
    // Hidden without a view or when nothing is selected.
    pmiEditData->setVisible(DBObjectView && !DBObjectView->GetSelectedObject().empty());
}

void TMainForm::ScheduledTasks1Click()
{
    // When no scheduler program is set, the message tells where to enter one and nothing is run.
    const std::string program = GetSchedulerProgram();
    if (program.empty()) {
        TUserServices::Get().ShowMessage(std::string("No scheduler program is set. Enter it as \"") +
                                         AppSettingSchedulerProgram + "\" in section \"App\" of conf.ini.");
        return;
    }
    // A non-zero result counts as failure and is reported as a warning.
    if (TUserServices::Get().RunProgram(program, {}, false) != 0)
        TUserServices::Get().ShowMessage("Can not start the scheduler program \"" + program + "\".",
                                         TMsgKind::Warning);
}

void TMainForm::Options1Click()
{
    TQuillaryOptionDlg dialog(this);
    dialog.exec();
}

void TMainForm::ShowLog1Click()
{
    FormManager->ShowLog();
}

void TMainForm::OpenAddress(const std::string& address, const std::string& missingText)
{
    if (address.empty()) {
        TUserServices::Get().ShowMessage(missingText);
        return;
    }
    // A false result from OpenUrl is reported together with the address.
    if (!TUserServices::Get().OpenUrl(address))
        TUserServices::Get().ShowMessage("Can not open \"" + address + "\".", TMsgKind::Warning);
}

void TMainForm::mniContentClick()
{
    // The Content entry opens the home page, with the same message when no address is set.
    mniHomepageClick();
}

void TMainForm::mniHomepageClick()
{
    OpenAddress(GetHomePageAddress(), std::string("No home page address is set. Enter it as \"") +
                                          AppSettingHomePage + "\" in section \"App\" of conf.ini.");
}

void TMainForm::mniEmailClick()
{
    const std::string mailbox = GetSupportEmailAddress();
    // Without a mailbox an empty address is passed, so OpenAddress shows the hint instead of
    // opening a bare "mailto:".
    OpenAddress(mailbox.empty() ? std::string() : "mailto:" + mailbox,
                std::string("No support email address is set. Enter it as \"") + AppSettingSupportEmail +
                    "\" in section \"App\" of conf.ini.");
}

void TMainForm::Upgrade1Click()
{
    DialogFactory->ShowCheckUpdate();
}

void TMainForm::mniAboutClick()
{
    DialogFactory->ShowAbout(this);
}
