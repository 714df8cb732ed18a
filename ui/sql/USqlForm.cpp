/*
 * This is the SQL window: a text editor above either a grid over a TSqlDataSet or a message memo,
 * with a tool bar, a record navigator and a status bar. Run hands the text to a TDbWorker, which
 * opens it as the grid's query or runs it as a script; EndRun then shows the result or the
 * messages. Reading further rows (">|", Ctrl+End, or FetchToEnd) also goes through the worker, and
 * a timer moves the rows read so far into the model. The Fetching and Running flags, set between
 * BeginWork and EndWork, keep the run and the navigation off and hold back the grid's input; Esc
 * stops the work. Row edits go to the data set, and PostPending posts them before any move, run or
 * close.
 */
#include "ui/sql/USqlForm.h"

#include "core/ULongWork.h"
#include "core/UStringUtils.h"
#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"
#include "core/UUserServices.h"
#include "db/UDBObjectProvider.h"
#include "platform/sqlite/UDbConnection.h"
#include "platform/sqlite/UDbScript.h"
#include "platform/sqlite/UDbWorker.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/UReadableText.h"
#include "ui/common/UStatementGuard.h"
#include "ui/fieldeditor/UBinaryEditor.h"
#include "ui/fieldeditor/UBlobFieldEditor.h"
#include "ui/fieldeditor/UStringEditor.h"
#include "ui/sql/USqlDataSet.h"
#include "ui/sql/USqlGridView.h"
#include "ui/sql/USqlRunNotice.h"
#include "ui/sql/UNavigatorFocus.h"

// QScintilla's headers use the Qt keywords that this build switches off.
#define slots Q_SLOTS
// The QScintilla headers use bare slots and signals. Mapping these to Q_SLOTS and Q_SIGNALS only
// around the two includes lets those headers build while the keywords stay off everywhere else.
#define signals Q_SIGNALS
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#undef slots
#undef signals

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// The filter takes the form description, a bar, then the pattern, as TUserServices' file choosers
// receive it.
const char* const SqlFileFilter = "Sql file (*.sql)|*.sql";

// Paints the cells of byte and large-object columns as buttons and reports a
// click on them.
class TCellButtonDelegate : public QStyledItemDelegate {
public:
    // DataSet decides which columns paint as buttons; OnClick receives the row and the column.
    TCellButtonDelegate(TSqlDataSet* dataSet, std::function<void(int, int)> onClick, QObject* parent)
        : QStyledItemDelegate(parent), DataSet(dataSet), OnClick(std::move(onClick))
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!DataSet->IsButtonField(index.column())) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The button fills the cell less a one-pixel margin and shows the cell's display text.
        QStyleOptionButton button;
        button.rect = option.rect.adjusted(1, 1, -1, -1);
        button.text = index.data(Qt::DisplayRole).toString();
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        button.fontMetrics = option.fontMetrics;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The highlight behind the button keeps a selected button cell visibly selected.
        if (option.state & QStyle::State_Selected)
            painter->fillRect(option.rect, option.palette.highlight());
        style->drawControl(QStyle::CE_PushButton, &button, painter, widget);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        // Only button columns are handled here: a left release inside the cell, or Space, Return
        // or Enter. Every other event goes to the base delegate.
        if (DataSet->IsButtonField(index.column())) {
            if (event->type() == QEvent::MouseButtonRelease) {
                auto* mouse = static_cast<QMouseEvent*>(event);
                if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
                    const int row = index.row();
                    const int column = index.column();
                    // After the view has made the cell current.
                    QTimer::singleShot(0, parent(), [this, row, column] { OnClick(row, column); });
                    return true;
                }
            }
            if (event->type() == QEvent::KeyPress) {
                auto* key = static_cast<QKeyEvent*>(event);
                if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                    // Returning true keeps the view from also acting on these keys, such as
                    // starting an editor.
                    OnClick(index.row(), index.column());
                    return true;
                }
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    TSqlDataSet* DataSet;
    std::function<void(int, int)> OnClick;
};

// Ctrl+Tab, Ctrl+Shift+Tab, F6 and Shift+F6 go between the SQL text and
// the result (the grid or the messages).
bool IsAreaKey(const QKeyEvent* key)
{
    // The keypad flag is masked out so it does not fail the exact comparisons below.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F6)
        return mods == Qt::NoModifier || mods == Qt::ShiftModifier;
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
        return mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier);
    return false;
}

QString SecondsText(double ms)
{
    // The shortest form that still round-trips is used: 1500 ms gives "1.5 seconds. ".
    return QString::number(ms / 1000.0, 'g', QLocale::FloatingPointShortest) + " seconds. ";
}

const char* const RunningText = "Running... Press Esc to stop.";
const char* const StoppingText = "Stopping...";
// A stop that waits for a step SQLite calls back nothing during (the copy
// of the file back at the end of VACUUM, a large sort).
const char* const CannotStopText =
    "This step of the statement cannot be stopped: the statement stops or ends when the step is done.";
const char* const CannotStopEndText = "The statement could not be stopped and ran to its end.";

QString ReadingText(int records)
{
    return QString("%1 records read. Press Esc to stop.").arg(records);
}

// Always three decimals: 1200 records in 345.6 ms gives "1200 records, 0.346 seconds."
QString RecordsText(int records, double ms)
{
    if (records < 0)  // still counted in the background
        return QString::asprintf("counting records, %.3f seconds.", ms / 1000.0);
    return QString::asprintf("%d records, %.3f seconds.", records, ms / 1000.0);
}

}  // namespace

// The data set and the worker share the provider's connection, or have none without a provider.
// The timers and the data set exist before CreateControls, which sets the data set as the grid's
// model and wires its signals.
TSqlForm::TSqlForm(TDBObjectProvider* provider, QWidget* parent)
    : QWidget(parent), Provider(provider),
      DataSetSql(new TSqlDataSet(provider ? provider->GetConnection() : nullptr, this))
{
    setObjectName("SqlForm");
    setWindowTitle("Query");
    resize(702, 495);
    DataSetSql->setObjectName("DataSetSql");
    // The default chooser opens the font dialog, and changes the font and returns true only when
    // it is accepted. Font1Click calls whatever chooser is set.
    FontChooser = [this](QFont& font) {
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this, "Font");
        if (ok)
            font = chosen;
        return ok;
    };
    Worker = std::make_unique<TDbWorker>(provider ? provider->GetConnection() : nullptr);
    StopWatch = new QTimer(this);
    // After a stop, StopWatch checks every 50 ms whether SQLite is still making progress.
    StopWatch->setInterval(50);
    connect(StopWatch, &QTimer::timeout, this, [this] { WatchStop(); });
    ShowRowsTimer = new QTimer(this);
    // ReadOn starts this timer with FetchSliceMs; each tick moves the rows read so far into the
    // model.
    connect(ShowRowsTimer, &QTimer::timeout, this, [this] { ShowRowsRead(false); });
    CreateControls();
    ShowGrid();
    // The cell editors live as long as the window; their windows are the
    // window's children.
    StringCellEditor = std::make_unique<TStringEditor>(this);
    BinaryCellEditor = std::make_unique<TBinaryEditor>(this);
    BlobCellEditor = std::make_unique<TBlobFieldEditor>(this);
}

// The editors (and their windows) go before the child widgets and the data
// set they may still be bound to; the worker (which stops and waits for
// work still running) before the data set it fills.
TSqlForm::~TSqlForm()
{
    // StartRun pushes a wait cursor that EndRun pops. A window destroyed mid-run pops it here, so
    // the cursor does not stay busy.
    if (Running)
        QApplication::restoreOverrideCursor();
}

// An unlisted kind value returns nullptr.
TFieldEditor* TSqlForm::GetCellEditor(TCellEditorKind kind) const
{
    switch (kind) {
    case TCellEditorKind::String:
        return StringCellEditor.get();
    case TCellEditorKind::Binary:
        return BinaryCellEditor.get();
    case TCellEditorKind::Blob:
        return BlobCellEditor.get();
    }
    return nullptr;
}

// The layout is a vertical tool bar beside a splitter. The SQL editor sits above a panel showing
// either the grid page (navigator over grid) or the message memo, with the status bar below all of
// it. The data set's signals are wired at the end, once every widget they touch exists.
void TSqlForm::CreateControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QWidget(this);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    outer->addWidget(body, 1);

    actRunSql = new QAction("Run", this);
    actRunSql->setObjectName("actRunSql");
    actRunSql->setToolTip("Execute");
    // F8 and F5 both run. WidgetWithChildrenShortcut limits them to this window's widgets, so
    // other windows with the same keys do not clash.
    actRunSql->setShortcuts({QKeySequence(Qt::Key_F8), QKeySequence(Qt::Key_F5)});
    actRunSql->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(actRunSql, &QAction::triggered, this, [this] { actRunSqlExecute(); });
    addAction(actRunSql);
    actClear = new QAction("Clear", this);
    actClear->setObjectName("actClear");
    actClear->setToolTip("Clear Text");
    connect(actClear, &QAction::triggered, this, [this] { actClearExecute(); });
    // Ends a running statement or the reading of the rows; enabled only
    // meanwhile. On the tool bar and in the grid's navigator.
    actStopFetch = new QAction("Stop", this);
    actStopFetch->setObjectName("actStopFetch");
    actStopFetch->setToolTip("Stop the running statement or the reading of records");
    actStopFetch->setShortcut(QKeySequence(Qt::Key_Escape));
    // Esc is a window shortcut. The event filter also catches it in the editor and the memo, which
    // would otherwise take it for themselves.
    actStopFetch->setShortcutContext(Qt::WindowShortcut);
    actStopFetch->setEnabled(false);
    connect(actStopFetch, &QAction::triggered, this, [this] { StopFetch(); });

    auto* toolBar = new QToolBar(body);
    toolBar->setObjectName("ToolBar2");
    ToolBar2 = toolBar;
    toolBar->setOrientation(Qt::Vertical);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto addButton = [toolBar](const char* name, const QString& text, const QString& hint) {
        auto* button = new QToolButton(toolBar);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(hint);
        toolBar->addWidget(button);
        return button;
    };
    connect(addButton("tbLoad", "Open", "Open Sql File"), &QToolButton::clicked, this, [this] { tbLoadClick(); });
    connect(addButton("tbSave", "Save", "Save Sql"), &QToolButton::clicked, this, [this] { tbSaveClick(); });
    auto* tbClear = new QToolButton(toolBar);
    tbClear->setObjectName("tbClear");
    tbClear->setDefaultAction(actClear);
    toolBar->addWidget(tbClear);
    auto* tbRun = new QToolButton(toolBar);
    tbRun->setObjectName("tbRun");
    tbRun->setDefaultAction(actRunSql);
    toolBar->addWidget(tbRun);
    auto* tbStop = new QToolButton(toolBar);
    tbStop->setObjectName("tbStop");
    tbStop->setDefaultAction(actStopFetch);
    toolBar->addWidget(tbStop);
    bodyLayout->addWidget(toolBar);

    auto* splitter = new QSplitter(Qt::Vertical, body);
    splitter->setObjectName("Splitter2");
    bodyLayout->addWidget(splitter, 1);

    edtSql = new QsciScintilla(splitter);
    edtSql->setObjectName("edtSql");
    edtSql->setAccessibleName("SQL text");
    edtSql->setToolTip("Ctrl+Tab or F6: to the result");
    edtSql->installEventFilter(this);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(10);
    fixed.setFixedPitch(true);
    edtSql->setFont(fixed);
    edtSql->setMarginsFont(fixed);
    edtSql->setMarginType(0, QsciScintilla::NumberMargin);
    // This is the width of the line-number margin in pixels.
    edtSql->setMarginWidth(0, 57);
    edtSql->setWhitespaceVisibility(QsciScintilla::WsVisible);
    edtSql->setUtf8(true);
    // The SQL lexer is at hand but not attached: the text is shown plain.
    auto* lexer = new QsciLexerSQL(edtSql);
    lexer->setObjectName("SynSQLSyn1");
    lexer->setDefaultFont(fixed);
    edtSql->setMinimumHeight(40);
    edtSql->installEventFilter(this);
    // The edit commands act on the focused control. Text controls take
    // their own keys first (shortcut override); the keys reach these actions
    // from the grid.
    struct TEditAction {
        const char* Name;
        const char* Text;
        QKeySequence::StandardKey Key;
        TEditCommand Command;
    };
    // Each row is an object name, a menu text, a standard key and the command that RunEditCommand
    // carries out.
    const TEditAction editActions[] = {
        {"EditCut1", "Cu&t", QKeySequence::Cut, TEditCommand::Cut},
        {"EditCopy1", "&Copy", QKeySequence::Copy, TEditCommand::Copy},
        {"EditPaste1", "&Paste", QKeySequence::Paste, TEditCommand::Paste},
        {"EditSelectAll1", "Select &All", QKeySequence::SelectAll, TEditCommand::SelectAll},
        {"EditUndo1", "&Undo", QKeySequence::Undo, TEditCommand::Undo},
        {"EditDelete1", "&Delete", QKeySequence::Delete, TEditCommand::Delete},
    };
    for (const TEditAction& entry : editActions) {
        auto* action = new QAction(entry.Text, this);
        action->setObjectName(entry.Name);
        action->setShortcut(QKeySequence(entry.Key));
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const TEditCommand command = entry.Command;
        // Each action captures its own command by value.
        connect(action, &QAction::triggered, this, [this, command] { RunEditCommand(command); });
        addAction(action);
    }
    splitter->addWidget(edtSql);

    auto* panels = new QWidget(splitter);
    auto* panelsLayout = new QVBoxLayout(panels);
    panelsLayout->setContentsMargins(0, 0, 0, 0);
    panelsLayout->setSpacing(0);
    splitter->addWidget(panels);
    // The editor starts at 150 and the results at 345; the stretch factor gives later resizing to
    // the results.
    splitter->setSizes({150, 345});
    splitter->setStretchFactor(1, 1);

    pnlGrid = new QWidget(panels);
    pnlGrid->setObjectName("pnlGrid");
    auto* gridLayout = new QVBoxLayout(pnlGrid);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    auto* toolBar1 = new QToolBar(pnlGrid);
    toolBar1->setObjectName("ToolBar1");
    dbnvgr1 = toolBar1;
    CreateNavigator(toolBar1);
    gridLayout->addWidget(toolBar1);
    grdData = new TSqlGridView(pnlGrid);
    grdData->setObjectName("grdData");
    grdData->setAccessibleName("Result rows");
    grdData->setToolTip("Ctrl+Shift+Tab or Shift+F6: back to the SQL text");
    grdData->setModel(DataSetSql);
    // One line per cell: a number cut at its decimal point misleads.
    grdData->setWordWrap(false);
    grdData->installEventFilter(this);
    grdData->viewport()->installEventFilter(this);
    // FitNumericColumns measures only the rows on screen, so it runs again when rows arrive and
    // when the grid scrolls.
    connect(DataSetSql, &QAbstractItemModel::rowsInserted, this, [this] { FitNumericColumns(); });
    connect(grdData->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { FitNumericColumns(); });
    grdData->setItemDelegate(
        new TCellButtonDelegate(DataSetSql, [this](int row, int field) { OnButtonClicked(row, field); }, grdData));
    grdData->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdData->setSelectionMode(QAbstractItemView::SingleSelection);
    grdData->horizontalHeader()->setSectionsMovable(true);
    // Any key starts the editor on an editable cell. The event filter handles Enter on button
    // columns before the view sees it.
    grdData->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    grdData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdData, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) { ShowGridMenu(at); });
    // A row change in the grid moves the data set's cursor through OnCurrentRowChanged.
    connect(grdData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                OnCurrentRowChanged(current.row(), previous.row());
            });
    gridLayout->addWidget(grdData, 1);
    panelsLayout->addWidget(pnlGrid);

    pnlInfo = new QWidget(panels);
    pnlInfo->setObjectName("pnlInfo");
    auto* infoLayout = new QVBoxLayout(pnlInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    memInfo = new QTextEdit(pnlInfo);
    memInfo->setObjectName("memInfo");
    memInfo->setAccessibleName("Messages");
    memInfo->setToolTip("Ctrl+Shift+Tab or Shift+F6: back to the SQL text");
    memInfo->installEventFilter(this);
    MakeReadableText(memInfo);
    // Messages are inserted as plain text by AddInfo.
    memInfo->setAcceptRichText(false);
    memInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memInfo->installEventFilter(this);
    infoLayout->addWidget(memInfo);
    panelsLayout->addWidget(pnlInfo);

    SqlStatusBar = new QStatusBar(this);
    SqlStatusBar->setObjectName("SqlStatusBar");
    SqlStatusBar->setSizeGripEnabled(false);
    outer->addWidget(SqlStatusBar);

    pmGrid = new QMenu(this);
    pmGrid->setObjectName("pmGrid");
    mniEditCell = pmGrid->addAction("Edit Cell");
    mniEditCell->setObjectName("mniEditCell");
    connect(mniEditCell, &QAction::triggered, this, [this] { EditStringCell(); });
    pmGrid->addSeparator();
    Font1 = pmGrid->addAction("Font");
    Font1->setObjectName("Font1");
    connect(Font1, &QAction::triggered, this, [this] { Font1Click(); });

    // The navigator refreshes both on a state change and on a record change (the listener below).
    connect(DataSetSql, &TSqlDataSet::StateChanged, this, [this] { UpdateNavigator(); });
    // The rows already read stay. The message goes to the memo in red, with a blank line after it,
    // and to the status bar.
    connect(DataSetSql, &TSqlDataSet::FetchFailed, this, [this](const QString& message) {
        AddInfo(message);
        AddInfo(QString());
        SetInfoRed();
        SqlStatusBar->showMessage(message);
    });
    connect(DataSetSql, &TSqlDataSet::RecordCountKnown, this, [this] {
        // Only a "counting records" status is replaced, so a later message, such as an error or
        // "Stopped.", is not overwritten.
        if (DataSetSql->IsOpen() && GetStatusText().startsWith("counting records"))
            SqlStatusBar->showMessage(RecordsText(DataSetSql->GetRecordCount(), ElapsedMs));
    });
    // A row inserted or deleted, the jump to the end: the count shown
    // follows (while reading in steps the reading shows its own).
    connect(DataSetSql, &TSqlDataSet::RecordCountChanged, this, [this] {
        if (DataSetSql->IsOpen() && !Fetching)
            SqlStatusBar->showMessage(RecordsText(DataSetSql->GetRecordCount(), ElapsedMs));
    });
    connect(DataSetSql, &TSqlDataSet::ResultOutdated, this,
            [this](const QString& message) { SqlStatusBar->showMessage(message); });
    // The data set is a child of this window, so the listener is not removed.
    DataSetSql->AddListener([this] { UpdateNavigator(); });
    // Focusing the window focuses the SQL text.
    setFocusProxy(edtSql);
}

// Each button's action sends its object name to Navigate. The Stop action is the same one as on
// the side tool bar.
void TSqlForm::CreateNavigator(QToolBar* bar)
{
    struct TButton {
        const char* Name;
        const char* Text;
        const char* Hint;
    };
    static const TButton buttons[] = {
        {"nbFirst", "|<", "First record"}, {"nbPrior", "<", "Prior record"},   {"nbNext", ">", "Next record"},
        {"nbLast", ">|", "Last record"},   {"nbInsert", "+", "Insert record"}, {"nbDelete", "-", "Delete record"},
        {"nbEdit", "Edit", "Edit record"}, {"nbPost", "Post", "Post edit"},    {"nbCancel", "Cancel", "Cancel edit"},
        {"nbRefresh", "Refresh", "Refresh data"},
    };
    for (const TButton& entry : buttons) {
        QAction* action = bar->addAction(entry.Text);
        action->setObjectName(entry.Name);
        action->setToolTip(entry.Hint);
        // Tool bar buttons take no focus by default; these are reached
        // with Tab from the SQL text and the grid.
        QWidget* button = bar->widgetForAction(action);
        button->setFocusPolicy(Qt::TabFocus);
        button->setAccessibleName(entry.Hint);
        // The filter lets F6 and Ctrl+Tab work on these buttons. From anywhere but the SQL text,
        // they lead back to the SQL text.
        button->installEventFilter(this);
        const QString name = entry.Name;
        connect(action, &QAction::triggered, this, [this, name] { Navigate(name); });
    }
    bar->addAction(actStopFetch);
    UpdateNavigator();
}

// UpdateNavigator is also reached through SetWorking before the navigator is built; the guard
// covers that.
void TSqlForm::UpdateNavigator()
{
    if (!dbnvgr1)
        return;
    // Stop is enabled only while rows are read or a statement runs.
    if (actStopFetch)
        actStopFetch->setEnabled(Fetching || Running);
    if (Running) {
        // The worker fills the set meanwhile: nothing of it is asked.
        for (QAction* action : dbnvgr1->actions())
            if (action != actStopFetch)
                action->setEnabled(false);
        return;
    }
    const bool open = DataSetSql->IsOpen();
    const bool browse = DataSetSql->GetState() == TRecordState::Browse;
    const bool writable = DataSetSql->CanModify();
    const int row = DataSetSql->GetCurrentRow();
    const int rows = DataSetSql->rowCount();
    auto enable = [this](const char* name, bool on) {
        if (auto* action = dbnvgr1->findChild<QAction*>(name))
            action->setEnabled(on && !Fetching && !Running);
    };
    enable("nbFirst", open && browse && row > 0);
    enable("nbPrior", open && browse && row > 0);
    // Next is on when a further read row exists, or when more rows can be read and the reading was
    // not held by a stop.
    enable("nbNext", open && browse &&
                         (row + 1 < rows || (!DataSetSql->IsFetchedAll() && !DataSetSql->IsReadingHeld())));
    // Last stays on while not everything is read, even after a stop, because ">|" starts the
    // reading again.
    enable("nbLast", open && browse && (row + 1 < rows || !DataSetSql->IsFetchedAll()));
    enable("nbInsert", writable && browse);
    // Delete is also on in Edit and Insert state: Delete cancels an insert, and cancels an edit
    // before deleting.
    enable("nbDelete", writable && row >= 0);
    enable("nbEdit", writable && browse && row >= 0);
    // Post and Cancel are on only while a row is being edited or inserted.
    enable("nbPost", writable && !browse);
    enable("nbCancel", writable && !browse);
    enable("nbRefresh", open);
}

// One navigator command runs, chosen by the button's object name. Every move, insert and refresh
// posts a pending edit first and stops if that fails. An exception from the data set shows as a
// post error. Afterwards the grid's current cell follows the data set's row.
void TSqlForm::Navigate(const QString& command)
{
    if (Fetching || Running || OtherWorkRuns())
        return;
    const TNavigatorFocus focusBack(dbnvgr1, grdData, *DataSetSql, command);
    try {
        // Post returns before the grid sync; the StateChanged signal from a successful post
        // refreshes the navigator.
        if (command == "nbPost") {
            PostPending();
            return;
        }
        if (command == "nbCancel") {
            DataSetSql->Cancel();
        } else if (command == "nbEdit") {
            DataSetSql->Edit();
        } else if (command == "nbInsert") {
            if (!PostPending())
                return;
            DataSetSql->Insert();
        } else if (command == "nbDelete") {
            // Cancel is the default answer, so Enter in the question deletes nothing.
            if (TUserServices::Get().Ask("Delete record?", mbOK | mbCancel, mbCancel) != mbOK)
                return;
            DataSetSql->Delete();
        } else if (command == "nbRefresh") {
            if (!PostPending())
                return;
            // Refresh runs the data set's current SQL again, as a query and through the worker
            // like Run; EndRun does the rest.
            StartRun(DataSetSql->GetSql(), true);
            return;
        } else {
            if (!PostPending())
                return;
            const int row = DataSetSql->GetCurrentRow();
            if (command == "nbFirst")
                DataSetSql->MoveTo(0);
            else if (command == "nbPrior")
                DataSetSql->MoveTo(row - 1);
            else if (command == "nbNext")
                DataSetSql->MoveTo(row + 1);
            else if (command == "nbLast")
                MoveToLastRow();
        }
    } catch (const std::exception& e) {
        ShowPostError(QString::fromUtf8(e.what()));
    }
    SyncGridRow();
    UpdateNavigator();
}

// With rows left to read, a fetch starts that moves to the last row when it ends. Otherwise the
// move happens at once. An empty, fully read result leaves the row as it is.
void TSqlForm::MoveToLastRow()
{
    if (!DataSetSql->IsOpen())
        return;
    if (!DataSetSql->IsFetchedAll()) {
        StartFetch(true);
        return;
    }
    if (DataSetSql->rowCount() > 0)
        DataSetSql->MoveTo(DataSetSql->rowCount() - 1);
}

// This reads every remaining row without moving the current row.
void TSqlForm::FetchToEnd()
{
    StartFetch(false);
}

void TSqlForm::BeginWork()
{
    // The work object's stop callback is StopFetch. It lives until the last step of EndWork.
    Work = std::make_unique<TLongWork>([this] { StopFetch(); });
    SetWorking(true);
}

void TSqlForm::EndWork()
{
    StopWatch->stop();
    SetWorking(false);
    // Grids of other pages that left their reading for later paint their
    // rows now.
    if (QWidget* top = window())
        top->update();
    // Last: a close asked meanwhile runs from the event loop after this.
    Work.reset();
}

// Nothing starts during another fetch or run, with no open result, when everything is read, or
// while other work runs on the connection. With moveToLast and a plan for the last rows, only the
// tail is read first; otherwise ReadOn reads onward from the current end.
void TSqlForm::StartFetch(bool moveToLast)
{
    if (Fetching || Running || !DataSetSql->IsOpen() || DataSetSql->IsFetchedAll() || OtherWorkRuns())
        return;
    Fetching = true;
    MoveToLastAfterFetch = moveToLast;
    FetchTold = false;
    BeginWork();
    // Shown at once; the grid (its input held back by the event filter)
    // shows the rows as they arrive.
    SqlStatusBar->showMessage(ReadingText(DataSetSql->GetFetchedCount()));
    SinceStatus.start();
    // Reading rows uses FetchStopGraceMs, where a run uses 0.
    Worker->SetStopGraceMs(FetchStopGraceMs);
    Worker->Begin();
    auto last = std::make_shared<TSqlResultSet::TLastRows>();
    if (!moveToLast || !DataSetSql->PlanLastRows(*last)) {
        ReadOn();
        return;
    }
    // A long result whose count is known: only its last rows are read now,
    // the rows above them when they are shown.
    auto read = std::make_shared<bool>(false);
    TSqlDataSet* dataSet = DataSetSql;
    // The work runs on the worker and sets only the shared flag. The callback runs on the window's
    // thread, takes the tail into the model and ends the fetch. If the tail read failed and no
    // stop was asked, reading goes on from the end as usual.
    Worker->Run([dataSet, last, read] { *read = dataSet->ReadTailRows(*last); },
                [this, last, read](std::exception_ptr) {
                    if (*read) {
                        DataSetSql->TakeLastRows(*last);
                        EndFetch();
                    } else if (Worker->IsStopAsked()) {
                        EndFetch();
                    } else {
                        ReadOn();
                    }
                });
}

void TSqlForm::ReadOn()
{
    // The worker fills this shared TReadAhead while the timer moves what it holds into the model;
    // Reading keeps it for ShowRowsRead.
    auto reading = std::make_shared<TSqlResultSet::TReadAhead>();
    Reading = reading;
    TSqlDataSet* dataSet = DataSetSql;
    TDbWorker* worker = Worker.get();
    // The stop check is called on the worker, so the reading ends soon after Stop is asked.
    Worker->Run([dataSet, worker, reading] { dataSet->ReadAhead(*reading, [worker] { return worker->IsStopAsked(); }); },
                [this](std::exception_ptr) {
                    // The rows not yet handed over are moved in with ended true before EndFetch
                    // drops Reading.
                    ShowRowsRead(true);
                    EndFetch();
                });
    ShowRowsTimer->start(FetchSliceMs);
}

// The timer calls this with ended false and the end of the reading calls it with true. The status
// count changes at most once every StatusIntervalMs, and the grid scrolls so the newest rows are
// in view.
void TSqlForm::ShowRowsRead(bool ended)
{
    if (!Reading)
        return;
    DataSetSql->TakeReadAhead(*Reading, ended);
    // An error or a changed file is in the status bar already.
    FetchTold = FetchTold || (ended && (!Reading->Error.empty() || Reading->Outdated));
    if (!FetchTold && SinceStatus.elapsed() >= StatusIntervalMs) {
        SqlStatusBar->showMessage(ReadingText(DataSetSql->GetFetchedCount()));
        SinceStatus.start();
    }
    grdData->scrollToBottom();
}

void TSqlForm::EndFetch()
{
    // The timer stops and Reading is dropped first, so no slice arrives after the reading has
    // ended.
    ShowRowsTimer->stop();
    Reading.reset();
    // The stop flag is read before End.
    const bool stopped = Worker->IsStopAsked();
    Worker->End();
    // A reading stopped by the user is held, so Next is no longer enabled for the rows left
    // unread.
    if (stopped)
        DataSetSql->HoldReading();
    Fetching = false;
    if (MoveToLastAfterFetch && DataSetSql->IsOpen() && DataSetSql->rowCount() > 0)
        DataSetSql->MoveTo(DataSetSql->rowCount() - 1);
    // EndWork goes before the status text, so the status is set after the work has ended.
    EndWork();
    if (!FetchTold) {
        if (DataSetSql->IsFetchedAll())
            SqlStatusBar->showMessage(RecordsText(DataSetSql->GetRecordCount(), ElapsedMs));
        else  // stopped: the rows the grid holds, not the count of the whole result
            SqlStatusBar->showMessage(QString("%1 records read.").arg(DataSetSql->GetFetchedCount()));
    }
    SyncGridRow();
    UpdateNavigator();
    AnnounceAfterFocus(this, GetStatusText());
}

// Work registered anywhere, or a busy connection, counts as other work; the status bar then says
// so and the caller does nothing.
bool TSqlForm::OtherWorkRuns()
{
    TDbConnection* connection = Worker->GetConnection();
    if (!TLongWork::Current() && !(connection && connection->IsBusy()))
        return false;
    // Another page's statement runs on the connection.
    SqlStatusBar->showMessage(StatementRunsText);
    return true;
}

void TSqlForm::StopFetch()
{
    // A second Esc while a stop is already asked does nothing.
    if (!Worker->IsLeased() || Worker->IsStopAsked())
        return;
    Worker->Stop();
    if (Running)
        SqlStatusBar->showMessage(StoppingText);
    // StopWatch watches from now on for a step SQLite cannot break off.
    StopWatch->start();
}

void TSqlForm::WatchStop()
{
    // No progress from SQLite since the stop: a step it cannot stop.
    if (!Worker->IsRunning() || Worker->IsStopTaken())
        return;
    // The message is set once, not again on each 50 ms tick.
    if (Worker->MsSinceProgress() >= NoProgressMs && GetStatusText() != CannotStopText)
        SqlStatusBar->showMessage(CannotStopText);
}

void TSqlForm::SetWorking(bool working)
{
    // Run, Clear and Open are off while working. Save stays on, since it only reads the text.
    actRunSql->setEnabled(!working);
    actClear->setEnabled(!working);
    if (auto* load = ToolBar2->findChild<QWidget*>("tbLoad"))
        load->setEnabled(!working);
    // The text stays readable (and scrollable) meanwhile.
    edtSql->setReadOnly(working);
    UpdateNavigator();
}

// The grid's current cell moves to the data set's row, keeping the column, or taking the first
// column when none is current. Restoring makes OnCurrentRowChanged ignore the signal this causes,
// so the data set is not moved again.
void TSqlForm::SyncGridRow()
{
    const int row = DataSetSql->GetCurrentRow();
    if (row < 0 || row >= DataSetSql->rowCount())
        return;
    const QModelIndex current = grdData->currentIndex();
    if (current.isValid() && current.row() == row)
        return;
    Restoring = true;
    grdData->setCurrentIndex(DataSetSql->index(row, current.isValid() ? current.column() : 0));
    Restoring = false;
}

void TSqlForm::OnCurrentRowChanged(int row, int previous)
{
    if (Restoring || row < 0 || row == DataSetSql->GetCurrentRow())
        return;
    // Leaving an unfilled insert drops it, and the rows below the inserted one shift up. Clicking
    // row 7 after an insert at row 4 therefore moves to row 6.
    if (DataSetSql->GetState() == TRecordState::Insert && !DataSetSql->IsModified()) {
        // Leaving a new row that was not filled in drops it.
        const int inserted = DataSetSql->GetCurrentRow();
        DataSetSql->Cancel();
        if (row > inserted)
            --row;
        DataSetSql->MoveTo(row);
        SyncGridRow();
        return;
    }
    // When the pending edit cannot be posted, the grid goes back to the edited row after the
    // current signal has finished.
    if (DataSetSql->GetState() != TRecordState::Browse && !PostPending()) {
        // The row stays modified and current.
        QTimer::singleShot(0, this, [this] { SyncGridRow(); });
        return;
    }
    (void)previous;
    DataSetSql->MoveTo(row);
}

// On failure the error is shown and false is returned; the row stays in Edit or Insert state.
bool TSqlForm::PostPending()
{
    if (DataSetSql->GetState() == TRecordState::Browse)
        return true;
    try {
        DataSetSql->Post();
    } catch (const std::exception& e) {
        ShowPostError(QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

void TSqlForm::ShowPostError(const QString& message)
{
    AddInfo(message);
    AddInfo(QString());
    SetInfoRed();
    SqlStatusBar->showMessage(message);
    // Besides the memo and the status bar, the error also shows in a message box.
    TUserServices::Get().ShowMessage(FromQ(message), TMsgKind::Error);
}

void TSqlForm::SetSqlText(const std::string& text)
{
    std::string sql = text;
    TDbConnection* connection = Provider ? Provider->GetConnection() : nullptr;
    // For this one provider, square brackets are removed from the whole text, including any inside
    // string literals.
    if (connection && connection->GetProviderName() == "Access")
        std::erase_if(sql, [](char c) { return c == '[' || c == ']'; });
    edtSql->setText(ToQ(sql));
    ScrollSqlToStart();
}

void TSqlForm::ScrollSqlToStart()
{
    // A new text starts at its first character, whatever was scrolled before.
    edtSql->setCursorPosition(0, 0);
    // The horizontal scroll and the first visible line go back to zero as well, since moving the
    // caret alone may leave the view scrolled.
    edtSql->SendScintilla(QsciScintillaBase::SCI_SETXOFFSET, 0UL);
    edtSql->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, 0UL);
}

std::string TSqlForm::GetSqlText() const
{
    return FromQ(edtSql->text());
}

QString TSqlForm::GetStatusText() const
{
    return SqlStatusBar->currentMessage();
}

void TSqlForm::SwitchArea(bool toResult)
{
    if (!toResult) {
        edtSql->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (!pnlGrid->isVisible()) {
        memInfo->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    grdData->setFocus(Qt::ShortcutFocusReason);
    if (!grdData->currentIndex().isValid() && DataSetSql->rowCount() > 0)
        grdData->setCurrentIndex(DataSetSql->index(0, 0));
}

void TSqlForm::ShowGrid()
{
    pnlInfo->hide();
    pnlGrid->show();
}

void TSqlForm::ShowInfo()
{
    pnlGrid->hide();
    pnlInfo->show();
}

// A paragraph of plain text at the end, in the memo's current colour; the
// memo follows the end when it was there. QTextEdit::append would take a
// message that looks like markup (an error naming a table) for rich text.
void TSqlForm::AddInfo(const QString& text)
{
    QScrollBar* bar = memInfo->verticalScrollBar();
    // The memo follows the new text only if it was already scrolled to the end.
    const bool atBottom = bar->value() >= bar->maximum();
    QTextCursor cursor(memInfo->document());
    cursor.movePosition(QTextCursor::End);
    // The first message in an empty memo takes the format without a new block, so the memo does
    // not start with an empty line.
    if (memInfo->document()->isEmpty())
        cursor.setCharFormat(memInfo->currentCharFormat());
    else
        cursor.insertBlock(memInfo->textCursor().blockFormat(), memInfo->currentCharFormat());
    cursor.insertText(text);
    if (atBottom)
        bar->setValue(bar->maximum());
}

// Everything already in the memo turns red, and red becomes the colour of text added later.
// actRunSqlExecute clears the memo and sets black again.
void TSqlForm::SetInfoRed()
{
    QTextCursor cursor(memInfo->document());
    cursor.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setForeground(Qt::red);
    cursor.mergeCharFormat(format);
    memInfo->setTextColor(Qt::red);
}

QString TSqlForm::TextToRun() const
{
    // The editor's "has a selection" flag outlives a selection replaced by
    // typing, so the selected text itself decides: empty means all.
    const QString selected = edtSql->selectedText();
    return selected.isEmpty() ? edtSql->text() : selected;
}

// QueryClose here posts or drops a pending edit (it asks which) before the result is replaced. A
// text counts as a query when its first six characters after trimming match "select" by SameText.
// A text starting with "WITH" goes the script's way, unless it is selected as one statement later
// on the worker.
void TSqlForm::actRunSqlExecute()
{
    if (Fetching || Running || OtherWorkRuns() || !QueryClose())
        return;
    const std::string text = FromQ(TextToRun());
    const std::string trimmed = TrimText(text);
    FirstPanelText.clear();
    memInfo->clear();
    memInfo->setTextColor(Qt::black);
    StartRun(text, trimmed.size() >= 6 && SameText(trimmed.substr(0, 6), "select"));
}

// What the worker found, for the window's thread.
struct TSqlForm::TRunOutcome {
    bool Query = false;  // one query into the grid
    std::string Sql;     // of the grid: the query, or a script's last statement that returns rows
    // Opened is true when dataSet.Open succeeded.
    bool Opened = false;
    std::string Error;
    bool ScriptFailed = false;
    std::string FailedSql;
    // FailedNumber is the count of statements the script ran plus one: a failure in the third
    // statement gives 3.
    int FailedNumber = 0;
    bool Single = false;  // the script holds the one statement that failed
};

namespace {
// On the worker: the text as a query into the grid (select: when it holds
// one statement), else as a script whose last statement, when it returns
// rows, runs once as the grid's query.
void RunOnWorker(TDbConnection* connection, TSqlDataSet& dataSet, const std::string& text, bool select,
                 auto& outcome)
{
    // The SQL is recorded before Open, so EndRun knows which statement the grid was for even when
    // Open throws.
    const auto open = [&](const std::string& sql) {
        outcome.Sql = sql;
        try {
            dataSet.Open(sql);
            outcome.Opened = true;
        } catch (const std::exception& e) {
            outcome.Error = e.what();
        }
    };
    std::string trimmed = TrimText(text);
    outcome.Query = select;
    // Our query runs one statement: a longer text goes the script's way.
    if (select && connection && connection->IsConnected()) {
        try {
            // If the check throws, Query keeps the caller's guess.
            outcome.Query = TDbScript::IsSingleStatement(*connection, trimmed);
        } catch (const std::exception&) {
        }
    }
    if (outcome.Query) {
        // A trailing semicolon is dropped before the text is opened as a single query.
        if (!trimmed.empty() && trimmed.back() == ';')
            trimmed.pop_back();
        open(trimmed);
        return;
    }
    TDbScript script(connection);
    try {
        script.SetSql(text);
        script.SetHoldBackLastQuery(true);
        script.Execute();
    } catch (const std::exception& e) {
        outcome.Error = e.what();
        outcome.ScriptFailed = true;
        outcome.FailedSql = script.GetFailedSql();
        outcome.FailedNumber = script.GetStatementCount() + 1;
        try {
            // Single is true when the failing statement was the first and the whole text is that
            // one statement; a stop message then gives no statement number.
            outcome.Single =
                outcome.FailedNumber == 1 && connection && TDbScript::IsSingleStatement(*connection, text);
        } catch (const std::exception&) {
        }
        return;
    }
    if (!script.GetHeldBackSql().empty())
        open(script.GetHeldBackSql());
}
}

// The old result closes and BeginWorkerRun hides the set before the worker starts, so the views
// ask nothing of the set while the worker fills it. The lambda copies the text, since the worker
// thread uses it after this returns.
void TSqlForm::StartRun(std::string text, bool select)
{
    Running = true;
    ElapsedMs = 0;
    RunClock.start();
    BeginWork();
    SqlStatusBar->showMessage(RunningText);
    // Empty while the statement runs, not the rows of the result before.
    if (select)
        ShowGrid();
    else
        ShowInfo();
    DataSetSql->Close();
    DataSetSql->BeginWorkerRun();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The SQL text has the focus for the run (also one the main window
    // starts, "View/Edit Data"), as at its end.
    edtSql->setFocus();
    auto outcome = std::make_shared<TRunOutcome>();
    TDbConnection* connection = Worker->GetConnection();
    TSqlDataSet* dataSet = DataSetSql;
    // A run has no stop grace; a fetch uses FetchStopGraceMs.
    Worker->SetStopGraceMs(0);
    Worker->Begin();
    Worker->Run([connection, dataSet, text, select, outcome] { RunOnWorker(connection, *dataSet, text, select, *outcome); },
                [this, outcome](std::exception_ptr) { EndRun(*outcome); });
}

void TSqlForm::EndRun(const TRunOutcome& outcome)
{
    // Both stop flags are read before End. A run counts as stopped only when the worker took the
    // stop and an error came back.
    const bool stopAsked = Worker->IsStopAsked();
    const bool stopped = Worker->IsStopTaken() && !outcome.Error.empty();
    Worker->End();
    // The model shows the new result from here on.
    DataSetSql->EndWorkerRun();
    QApplication::restoreOverrideCursor();
    ElapsedMs = static_cast<double>(RunClock.elapsed());
    Running = false;
    const QString status = GetStatusText();
    // Only the run's own passing messages are cleared, so a message from elsewhere stays.
    if (status == RunningText || status == StoppingText || status == CannotStopText)
        SqlStatusBar->clearMessage();
    if (stopped) {
        // A stopped script statement is numbered unless it was the only statement. The third
        // statement gives "Statement 3 was stopped".
        ShowStopped(outcome.ScriptFailed ? outcome.FailedSql : outcome.Sql,
                    outcome.ScriptFailed && !outcome.Single ? outcome.FailedNumber : 0);
    } else if (!outcome.Sql.empty()) {
        ShowGrid();
        if (outcome.Opened) {
            DataSetSql->SetNumericDisplayFormats();
            if (!outcome.Query)
                FirstPanelText = SecondsText(ElapsedMs);
            SqlStatusBar->showMessage(RecordsText(DataSetSql->GetRecordCount(), ElapsedMs));
        } else {
            ShowInfo();
            AddInfo(QString::fromUtf8(outcome.Error));
            SetInfoRed();
        }
    } else {
        if (outcome.ScriptFailed) {
            AddInfo(QString::fromUtf8(outcome.Error));
            AddInfo(QString());
            SetInfoRed();
        }
        ShowInfo();
        AddInfo(SecondsText(ElapsedMs));
    }
    // A stop was asked but never taken, so the statement ran to its end.
    if (stopAsked && !stopped && !Worker->IsStopTaken()) {
        AddInfo(CannotStopEndText);
        SqlStatusBar->showMessage(CannotStopEndText);
    }
    if (DataSetSql->GetCurrentRow() >= 0)
        SyncGridRow();
    FitNumericColumns();
    EndWork();
    // Where the run began, unless the user went elsewhere meanwhile.
    QWidget* focused = QApplication::focusWidget();
    if (!focused || isAncestorOf(focused))
        edtSql->setFocus();
    TellSqlRunEnd(this, memInfo, pnlInfo->isVisibleTo(this), GetStatusText());
}

void TSqlForm::FitNumericColumns()
{
    // Measured on the rows on screen only (the view's own measure goes on
    // to rows below, which may not be read yet).
    const int rows = DataSetSql->rowCount();
    if (rows == 0 || Running || !DataSetSql->IsOpen())
        return;
    const int first = std::max(0, grdData->rowAt(0));
    const int height = grdData->viewport()->height();
    int last = grdData->rowAt(height - 1);
    if (last < 0)
        last = std::min(rows - 1, first + height / std::max(1, grdData->rowHeight(first)));
    QStyleOptionViewItem option;
    option.initFrom(grdData);
    option.widget = grdData;
    option.font = grdData->font();
    option.fontMetrics = grdData->fontMetrics();
    // One extra pixel is added for the grid line when lines are shown.
    const int gridLine = grdData->showGrid() ? 1 : 0;
    for (int field = 0; field < DataSetSql->GetFieldCount(); ++field) {
        if (!DataSetSql->IsNumericField(field) || grdData->isColumnHidden(field))
            continue;
        int wanted = grdData->horizontalHeader()->sectionSizeHint(field);
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = DataSetSql->index(row, field);
            wanted = std::max(wanted, grdData->itemDelegateForIndex(index)->sizeHint(option, index).width() + gridLine);
        }
        // Columns only ever widen here; a column the user made wider stays as it is.
        if (wanted > grdData->columnWidth(field))
            grdData->setColumnWidth(field, wanted);
    }
}

// A positive number names the stopped statement of a script and adds that the statements before it
// ran. Zero gives the single-statement message.
void TSqlForm::ShowStopped(const std::string& statement, int number)
{
    ShowInfo();
    const QString seconds = QString::asprintf("%.3f", ElapsedMs / 1000.0);
    if (number > 0) {
        AddInfo(QString("Statement %1 was stopped after %2 seconds: %3").arg(number).arg(seconds, ToQ(statement)));
        AddInfo("The statements before it ran; it and the statements after it did not.");
    } else {
        AddInfo(QString("The statement was stopped after %1 seconds: %2").arg(seconds, ToQ(statement)));
    }
    AddInfo(QString());
    SqlStatusBar->showMessage("Stopped.");
}

void TSqlForm::actClearExecute()
{
    edtSql->clear();
    ScrollSqlToStart();
}

void TSqlForm::tbLoadClick()
{
    std::string path;
    if (!TUserServices::Get().ChooseOpenFile("Open", SqlFileFilter, path))
        return;
    std::string text = LoadTextFile(path);
    std::string lines;
    lines.reserve(text.size());
    // Each carriage return directly before a line feed is dropped; a lone carriage return stays.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lines += text[i];
    edtSql->setText(ToQ(lines));
    ScrollSqlToStart();
}

void TSqlForm::tbSaveClick()
{
    std::string path;
    if (!TUserServices::Get().ChooseSaveFile("Save", SqlFileFilter, ".sql", path))
        return;
    std::string text = GetSqlText();
    // A non-empty text always ends with a newline when saved; an empty text is written empty.
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    WriteStringToFile(text, path);
}

void TSqlForm::Font1Click()
{
    // Numeric columns are fitted again after a new font, since the text width changes.
    QFont font = grdData->font();
    if (FontChooser && FontChooser(font)) {
        grdData->setFont(font);
        FitNumericColumns();
    }
}

void TSqlForm::ShowGridMenu(const QPoint& at)
{
    // A right click makes the clicked cell current. Edit Cell is shown only for string fields.
    const QModelIndex index = grdData->indexAt(at);
    if (index.isValid())
        grdData->setCurrentIndex(index);
    const QModelIndex current = grdData->currentIndex();
    mniEditCell->setVisible(current.isValid() && IsStringFieldType(DataSetSql->GetFieldKind(current.column())));
    pmGrid->popup(grdData->viewport()->mapToGlobal(at));
}

void TSqlForm::OnButtonClicked(int row, int field)
{
    // Moving to another row posts a pending edit first. A failed post or move opens no editor.
    if (row != DataSetSql->GetCurrentRow()) {
        if (!PostPending())
            return;
        if (!DataSetSql->MoveTo(row))
            return;
    }
    grdData->setCurrentIndex(DataSetSql->index(row, field));
    const TFieldType kind = DataSetSql->GetFieldKind(field);
    if (IsBytesFieldType(kind))
        EditBinaryCell();
    else if (IsLobFieldType(kind))
        EditBlobCell();
}

void TSqlForm::EditStringCell()
{
    EditCell(TCellEditorKind::String);
}

void TSqlForm::EditBinaryCell()
{
    EditCell(TCellEditorKind::Binary);
}

void TSqlForm::EditBlobCell()
{
    EditCell(TCellEditorKind::Blob);
}

// Nothing opens during work, with no current cell or with no open result. The data set is first
// moved to the grid's row, posting any pending edit. The grid stays disabled for as long as the
// editor call runs.
void TSqlForm::EditCell(TCellEditorKind kind)
{
    const QModelIndex current = grdData->currentIndex();
    if (Fetching || Running || OtherWorkRuns() || !current.isValid() || !DataSetSql->IsOpen())
        return;
    if (current.row() != DataSetSql->GetCurrentRow()) {
        if (!PostPending() || !DataSetSql->MoveTo(current.row()))
            return;
    }
    const int field = current.column();
    const bool readOnly = DataSetSql->IsFieldReadOnly(field);
    // The grid is off while the editor is open; disabling it hands its focus
    // on, so the focus comes back with it and the keys go on in the grid.
    const bool gridHadFocus = grdData->hasFocus();
    const auto enableGrid = [this, gridHadFocus] {
        grdData->setEnabled(true);
        if (gridHadFocus)
            grdData->setFocus(Qt::OtherFocusReason);
    };
    grdData->setEnabled(false);
    // Prior and Next in the editor move the data set: the grid's current
    // cell follows, so it stays on the row its marker shows.
    struct TFollowRows {
        TSqlDataSet* DataSet;
        int Id;
        ~TFollowRows() { DataSet->RemoveListener(Id); }
    } follow{DataSetSql, DataSetSql->AddListener([this] { SyncGridRow(); })};
    try {
        // A CellEditor that is set replaces the window's own editors.
        if (CellEditor)
            CellEditor(kind, *DataSetSql, field, readOnly, this);
        else
            EditWithOwnEditor(kind, field, readOnly);
    } catch (...) {
        enableGrid();
        throw;
    }
    enableGrid();
    SyncGridRow();
    UpdateNavigator();
}

// The editor is bound to the data set and the field, then runs. TUnbind clears both on every way
// out, so the editor keeps no pointer into the data set afterwards.
void TSqlForm::EditWithOwnEditor(TCellEditorKind kind, int field, bool readOnly)
{
    TFieldEditor* editor = GetCellEditor(kind);
    editor->SetDataField(DataSetSql->GetFieldName(field));
    editor->SetCursor(DataSetSql);
    editor->SetReadOnly(readOnly);
    struct TUnbind {
        TFieldEditor* Editor;
        ~TUnbind()
        {
            Editor->SetCursor(nullptr);
            Editor->SetDataField(std::string());
        }
    } unbind{editor};
    editor->Edit();
}

void TSqlForm::RunEditCommand(TEditCommand command)
{
    // A focus outside this window sends the command to the SQL text.
    QWidget* focused = focusWidget();
    if (!focused || !isAncestorOf(focused))
        focused = edtSql;
    // The command goes to the focused widget by its type.
    if (auto* sql = qobject_cast<QsciScintilla*>(focused)) {
        switch (command) {
        case TEditCommand::Cut:
            sql->cut();
            break;
        case TEditCommand::Copy:
            sql->copy();
            break;
        case TEditCommand::Paste:
            sql->paste();
            break;
        case TEditCommand::SelectAll:
            sql->selectAll(true);
            break;
        case TEditCommand::Undo:
            sql->undo();
            break;
        case TEditCommand::Delete:
            // As the Del key: the selection, else the character after the caret.
            sql->SendScintilla(QsciScintillaBase::SCI_CLEAR);
            break;
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(focused)) {
        // In a read-only line edit, Cut copies and the writing commands do nothing; the text edit
        // below works the same way.
        const bool writable = !line->isReadOnly();
        switch (command) {
        case TEditCommand::Cut:
            if (writable)
                line->cut();
            else
                line->copy();
            break;
        case TEditCommand::Copy:
            line->copy();
            break;
        case TEditCommand::Paste:
            if (writable)
                line->paste();
            break;
        case TEditCommand::SelectAll:
            line->selectAll();
            break;
        case TEditCommand::Undo:
            if (writable)
                line->undo();
            break;
        case TEditCommand::Delete:
            if (writable)
                line->del();
            break;
        }
    } else if (auto* text = qobject_cast<QTextEdit*>(focused)) {
        const bool writable = !text->isReadOnly();
        switch (command) {
        case TEditCommand::Cut:
            if (writable)
                text->cut();
            else
                text->copy();
            break;
        case TEditCommand::Copy:
            text->copy();
            break;
        case TEditCommand::Paste:
            if (writable)
                text->paste();
            break;
        case TEditCommand::SelectAll:
            text->selectAll();
            break;
        case TEditCommand::Undo:
            if (writable)
                text->undo();
            break;
        case TEditCommand::Delete:
            if (writable) {
                QTextCursor cursor = text->textCursor();
                cursor.deleteChar();
                text->setTextCursor(cursor);
            }
            break;
        }
    } else if (focused == grdData) {
        RunGridEditCommand(command);
    }
}

void TSqlForm::RunGridEditCommand(TEditCommand command)
{
    const QModelIndex current = grdData->currentIndex();
    if (!current.isValid() || !DataSetSql->IsOpen())
        return;
    // Copy takes the edit text and falls back to the display text. Cut always copies but clears
    // only a writable cell.
    const bool writable = DataSetSql->flags(current) & Qt::ItemIsEditable;
    switch (command) {
    case TEditCommand::Copy:
    case TEditCommand::Cut: {
        QVariant value = DataSetSql->data(current, Qt::EditRole);
        if (!value.isValid())
            value = DataSetSql->data(current, Qt::DisplayRole);
        QApplication::clipboard()->setText(value.toString());
        if (command == TEditCommand::Cut && writable)
            DataSetSql->setData(current, QString());
        break;
    }
    case TEditCommand::Paste:
        if (writable)
            DataSetSql->setData(current, QApplication::clipboard()->text());
        break;
    case TEditCommand::Delete:
        // Empties the cell (NULL for a column that is not text).
        if (writable)
            DataSetSql->setData(current, QString());
        break;
    case TEditCommand::SelectAll:
        grdData->selectAll();
        break;
    case TEditCommand::Undo:
        // Drops the changes of the row not yet posted.
        if (DataSetSql->GetState() != TRecordState::Browse)
            DataSetSql->Cancel();
        break;
    }
    UpdateNavigator();
}

bool TSqlForm::HasPendingEdits() const
{
    return DataSetSql->GetState() != TRecordState::Browse;
}

bool TSqlForm::QueryClose()
{
    // A running work is asked to stop and the close is refused; closeEvent tries again later.
    if (Fetching || Running) {
        // The page stays until the reading or the statement has stopped.
        StopFetch();
        return false;
    }
    if (!HasPendingEdits())
        return true;
    // Yes posts, and a failed post keeps the window open. No drops the edit. Cancel, or closing
    // the question, keeps the window.
    switch (TUserServices::Get().Ask("The current row has changes that are not posted. Post them?",
                                     mbYes | mbNo | mbCancel, mbYes)) {
    case mbYes:
        return PostPending();
    case mbNo:
        DataSetSql->Cancel();
        return true;
    default:
        return false;
    }
}

void TSqlForm::ReleaseData()
{
    DataSetSql->Close();
}

void TSqlForm::closeEvent(QCloseEvent* event)
{
    // The close is refused and tried again once the work is done. The QPointer skips the retry if
    // the window was destroyed meanwhile.
    if (Work) {
        // Stopped first; the window closes once the work has ended.
        TLongWork::DeferUntilDone([self = QPointer<TSqlForm>(this)] {
            if (self)
                self->close();
        });
        event->ignore();
        return;
    }
    if (!QueryClose()) {
        event->ignore();
        return;
    }
    ReleaseData();
    event->accept();
}

bool TSqlForm::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the text or the messages stops the work (the editor would
    // take the key for itself).
    if ((Fetching || Running) && (watched == edtSql || watched == memInfo) &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Both events are accepted so the editor does not take Esc, but only the KeyPress stops
        // the work, so one Esc asks once.
        if (event->type() == QEvent::KeyPress)
            StopFetch();
        event->accept();
        return true;
    }
    // While rows are read or a statement runs the grid takes no input.
    if ((Fetching || Running) && (watched == grdData || watched == grdData->viewport())) {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
                StopFetch();
            // Every key is swallowed; Esc also stops the work.
            return true;
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            return true;
        default:
            break;
        }
    }
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        IsAreaKey(static_cast<QKeyEvent*>(event))) {
        // Accepting the override keeps the key from firing a shortcut, so it arrives as a KeyPress
        // that this filter handles.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // From the SQL text the focus goes to the result; from any other watched widget it goes
        // back to the SQL text.
        SwitchArea(watched == edtSql);
        return true;
    }
    if (watched == grdData && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on a byte or large-object cell opens the field editor, as
        // Space and a click do (the view itself only reports Enter).
        const QModelIndex current = grdData->currentIndex();
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && current.isValid() &&
            DataSetSql->IsButtonField(current.column())) {
            OnButtonClicked(current.row(), current.column());
            return true;
        }
        // Ctrl+End goes to the last row of the result, as ">|" does, not
        // only to the last row read so far.
        if (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier)) {
            // The command goes through Navigate, so a pending edit is posted first and a fetch
            // starts if rows remain unread.
            Navigate("nbLast");
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
