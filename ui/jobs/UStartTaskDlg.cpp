/*
 * Builds the start dialog, which offers a new import or export task or a saved one and hands the
 * choice back through ShowStartTaskDlg. The links call Choose with a kind, which closes the dialog
 * as accepted. The two menus list the session manager's saved task files, split by extension, and
 * a pick from them goes to ChooseTaskFile. A saved file that no longer exists can be removed from
 * the list, after which FillTaskMenus rebuilds both menus while the dialog stays open. The "Do not
 * show on start" box writes its setting at the click, not on close.
 */
#include "ui/jobs/UStartTaskDlg.h"

#include "core/UAppSettings.h"
#include "core/UBoolText.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "transfer/USessionManager.h"
#include "ui/common/UControlUtils.h"
#include "ui/jobs/UJobFormUtils.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A label drawn in the bold version of its own font.
QLabel* BoldLabel(const QString& caption, const QString& name, QWidget* parent)
{
    auto* label = NewPlainLabel(caption, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A flat push button styled to look like a hyperlink, while it is still clicked like a button.
QPushButton* LinkLabel(const QString& caption, const QString& name, QWidget* parent)
{
    auto* link = new QPushButton(caption, parent);
    link->setObjectName(name);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: blue; text-decoration: underline; border: none; "
                                       "text-align: left; }"));
    return link;
}

// A down-arrow tool button that opens its menu as soon as it is pressed, with no separate default
// action.
QToolButton* TaskMenuButton(const QString& name, const QString& accessibleName, QMenu* menu, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setArrowType(Qt::DownArrow);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    return button;
}
}

TStartTaskDlg::TStartTaskDlg(TSessionManager* sessionManager, QWidget* parent)
    : QDialog(parent), SessionManager(sessionManager)
{
    setObjectName(QStringLiteral("StartTaskDlg"));
    setWindowTitle(QStringLiteral("Start a task - SqliteQuillary"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAutoFillBackground(true);
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    setPalette(cream);

    auto* lbl2 = BoldLabel(QStringLiteral("Start New Task"), QStringLiteral("lbl2"), this);
    auto* alblNewImportLob = LinkLabel(QStringLiteral("Import LOB From Files"), QStringLiteral("alblNewImportLob"), this);
    auto* alblNewExportLob = LinkLabel(QStringLiteral("Export LOB To Files"), QStringLiteral("alblNewExportLob"), this);
    auto* lbl3 = BoldLabel(QStringLiteral("Load Saved Task"), QStringLiteral("lbl3"), this);
    auto* alblLoadImportTask =
        LinkLabel(QStringLiteral("Import LOB From Files"), QStringLiteral("alblLoadImportTask"), this);
    // The load links share their captions with the new-task links, so the accessible names tell
    // them apart.
    alblLoadImportTask->setAccessibleName(QStringLiteral("Load import task"));
    auto* alblLoadExportTask =
        LinkLabel(QStringLiteral("Export LOB To Files"), QStringLiteral("alblLoadExportTask"), this);
    alblLoadExportTask->setAccessibleName(QStringLiteral("Load export task"));
    pmImportTasks = new QMenu(this);
    pmImportTasks->setObjectName(QStringLiteral("pmImportTasks"));
    pmExportTasks = new QMenu(this);
    pmExportTasks->setObjectName(QStringLiteral("pmExportTasks"));
    cbbImportTasks = TaskMenuButton(QStringLiteral("cbbImportTasks"), QStringLiteral("Saved import tasks"),
                                    pmImportTasks, this);
    cbbExportTasks = TaskMenuButton(QStringLiteral("cbbExportTasks"), QStringLiteral("Saved export tasks"),
                                    pmExportTasks, this);
    chkNotShow = new QCheckBox(QStringLiteral("&Do not show on start"), this);
    chkNotShow->setObjectName(QStringLiteral("chkNotShow"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));

    auto* grid = new QGridLayout;
    // Headings span both columns; the menu buttons sit in column 1 beside their load links.
    grid->addWidget(lbl2, 0, 0, 1, 2);
    grid->addWidget(alblNewImportLob, 1, 0);
    grid->addWidget(alblNewExportLob, 2, 0);
    grid->addWidget(lbl3, 3, 0, 1, 2);
    grid->addWidget(alblLoadImportTask, 4, 0);
    grid->addWidget(cbbImportTasks, 4, 1);
    grid->addWidget(alblLoadExportTask, 5, 0);
    grid->addWidget(cbbExportTasks, 5, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(chkNotShow);
    bottom->addStretch(1);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(bottom);

    using K = TStartTaskChoice::TKind;
    connect(alblNewImportLob, &QPushButton::clicked, this, [this] { Choose(K::NewImport); });
    connect(alblNewExportLob, &QPushButton::clicked, this, [this] { Choose(K::NewExport); });
    // The load links give only a kind; a menu pick gives a kind and a saved file.
    connect(alblLoadImportTask, &QPushButton::clicked, this, [this] { Choose(K::OpenImportTask); });
    connect(alblLoadExportTask, &QPushButton::clicked, this, [this] { Choose(K::OpenExportTask); });
    // Close rejects without setting Choice.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(chkNotShow, &QCheckBox::clicked, this, [this] { RunGuarded([this] { NotShowClicked(); }); });

    FitWidthToWindowTitle(this);
    FillTaskMenus();
    // The box shows the inverse of the show-on-launch setting, read with true as its fallback.
    chkNotShow->setChecked(!TextToBool(ReadAppSetting(AppSettingShowTaskListOnLaunch), true));
}

void TStartTaskDlg::FillTaskMenus()
{
    // The entries go later: this may run from the slot of one of them.
    for (QMenu* menu : {pmImportTasks, pmExportTasks})
        for (QAction* action : menu->actions()) {
            // Each action is removed at once, so the rebuilt menu starts empty; deleteLater frees
            // it only after the running slot has returned.
            menu->removeAction(action);
            action->deleteLater();
        }
    const std::vector<std::string> files =
        SessionManager ? SessionManager->GetSavedTaskFiles() : std::vector<std::string>();
    using K = TStartTaskChoice::TKind;
    for (const std::string& file : files) {
        const size_t dot = file.rfind('.');
        const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot);
        // Only exact .ilt and .elt endings get an entry; any other file is skipped.
        QMenu* menu = ext == ".ilt" ? pmImportTasks : ext == ".elt" ? pmExportTasks : nullptr;
        if (!menu)
            continue;
        // The kind follows the menu, so an .ilt file opens as an import task.
        const K kind = menu == pmImportTasks ? K::ImportTaskFile : K::ExportTaskFile;
        QAction* action = menu->addAction(ToQ(file));
        // kind and file are captured by value, so each action keeps its own file after the loop
        // ends.
        connect(action, &QAction::triggered, this,
                [this, kind, file] { RunGuarded([&] { ChooseTaskFile(kind, file); }); });
    }
}

void TStartTaskDlg::Choose(TStartTaskChoice::TKind kind, const std::string& fileName)
{
    Choice.Kind = kind;
    Choice.FileName = fileName;
    // accept ends exec in ShowStartTaskDlg, which then reads Choice.
    accept();
}

void TStartTaskDlg::ChooseTaskFile(TStartTaskChoice::TKind kind, const std::string& fileName)
{
    // An existing file is chosen at once; for a missing one the dialog stays open whatever the
    // answer.
    if (QFileInfo::exists(ToQ(fileName))) {
        Choose(kind, fileName);
        return;
    }
    const std::string question = "The task file \"" + fileName +
                                 "\" does not exist any more.\r\nRemove it from the list of saved tasks?";
    // Any answer but Yes leaves the list and the menus unchanged.
    if (TUserServices::Get().Ask(question, mbYes | mbNo, mbYes, TMsgKind::Warning) != mbYes)
        return;
    if (SessionManager)
        SessionManager->RemoveSavedTask(fileName);
    // The menus are rebuilt from the manager's current list, so the removed file disappears while
    // the dialog stays open.
    FillTaskMenus();
}

void TStartTaskDlg::NotShowClicked()
{
    // The setting holds the inverse of the box, the same way the constructor reads it.
    WriteAppSetting(AppSettingShowTaskListOnLaunch, chkNotShow->isChecked() ? "0" : "-1");
}

TStartTaskChoice ShowStartTaskDlg(QWidget* parent, TSessionManager* sessionManager)
{
    TStartTaskChoice choice;
    // choice is declared outside so it outlives the dialog; it is copied out before the dialog is
    // destroyed.
    RunGuarded([&] {
        TStartTaskDlg dialog(sessionManager, parent);
        dialog.exec();
        choice = dialog.GetChoice();
    });
    return choice;
}
