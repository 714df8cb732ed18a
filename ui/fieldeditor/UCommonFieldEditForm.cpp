/*
 * Builds the Field Data Editor window and stacks its parts in one zero-margin layout: named
 * actions, a menu bar, a tool bar whose buttons share those actions, the tab widget of views and a
 * status bar. Load, Save and Font call the base class's LoadCurrent, SaveCurrent and FontCurrent.
 * The Edit items forward cut, copy, paste, select all and undo by slot name to the control inside
 * the window that has focus. The prior and next actions, the tab widget and the three search items
 * are handed to the base class at the end of the constructor; no handlers for them are connected
 * here.
 */
#include "ui/fieldeditor/UCommonFieldEditForm.h"

#include "ui/fieldeditor/UFieldLink.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The action is added to the window itself, so its shortcut can fire even when it sits in no menu;
// an empty key sequence leaves it without a shortcut.
QAction* TCommonFieldEditForm::AddAction(const char* name, const QString& text, const QKeySequence& shortcut)
{
    auto* action = new QAction(text, this);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    addAction(action);
    return action;
}

// Calls the slot by name through the meta-object system, so it works on any focused control that
// has a slot with that name; on a control without one, invokeMethod returns false and nothing
// runs.
void TCommonFieldEditForm::EditCommand(const char* slot)
{
    QWidget* focused = QApplication::focusWidget();
    // Focus in another window, or no focus at all, must not receive the command.
    if (focused && isAncestorOf(focused))
        QMetaObject::invokeMethod(focused, slot);
}

TCommonFieldEditForm::TCommonFieldEditForm(QWidget* parent) : TFieldEditForm(parent)
{
    setObjectName(QStringLiteral("CommonFieldEditForm"));
    setWindowTitle(QStringLiteral("Field Data Editor"));
    resize(688, 426);
    setSizeGripEnabled(true);

    // ActionList1
    acLoad = AddAction("acLoad", QStringLiteral("Load"));
    acLoad->setToolTip(QStringLiteral("Load form file"));
    acSave = AddAction("acSave", QStringLiteral("Save"));
    acSave->setToolTip(QStringLiteral("Save to file"));
    QAction* cut = AddAction("EditCut1", QStringLiteral("Cu&t"), QKeySequence(Qt::CTRL | Qt::Key_X));
    QAction* copy = AddAction("EditCopy1", QStringLiteral("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    QAction* paste = AddAction("EditPaste1", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    QAction* selectAll = AddAction("EditSelectAll1", QStringLiteral("Select &All"), QKeySequence(Qt::CTRL | Qt::Key_A));
    QAction* undo = AddAction("EditUndo1", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The editors handle these keys themselves; the menu items run them on
    // the focused control.
    for (QAction* action : {cut, copy, paste, selectAll, undo})
        action->setShortcutContext(Qt::WidgetShortcut);
    QAction* actPrior = AddAction("actPrior", QStringLiteral("Prior"));
    QAction* actNext = AddAction("actNext", QStringLiteral("Next"));
    // Both start disabled here; SetPriorAction and SetNextAction below pass them to the base
    // class.
    actPrior->setEnabled(false);
    actNext->setEnabled(false);
    connect(acLoad, &QAction::triggered, this, [this] { LoadCurrent(); });
    connect(acSave, &QAction::triggered, this, [this] { SaveCurrent(); });
    connect(cut, &QAction::triggered, this, [this] { EditCommand("cut"); });
    connect(copy, &QAction::triggered, this, [this] { EditCommand("copy"); });
    connect(paste, &QAction::triggered, this, [this] { EditCommand("paste"); });
    connect(selectAll, &QAction::triggered, this, [this] { EditCommand("selectAll"); });
    connect(undo, &QAction::triggered, this, [this] { EditCommand("undo"); });

    // MainMenu1
    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("MainMenu1"));
    QMenu* fileMenu = menuBar->addMenu(QStringLiteral("&File"));
    acLoad->setText(QStringLiteral("Load"));
    fileMenu->addAction(acLoad);
    fileMenu->addAction(acSave);
    QMenu* editMenu = menuBar->addMenu(QStringLiteral("&Edit"));
    for (QAction* action : {cut, copy, paste, selectAll, undo})
        editMenu->addAction(action);
    QMenu* viewMenu = menuBar->addMenu(QStringLiteral("&View"));
    QAction* mniFont = viewMenu->addAction(QStringLiteral("Font"));
    mniFont->setObjectName(QStringLiteral("mniFont"));
    connect(mniFont, &QAction::triggered, this, [this] { FontCurrent(); });
    QMenu* searchMenu = menuBar->addMenu(QStringLiteral("&Search"));
    QAction* mniSearchFind = searchMenu->addAction(QStringLiteral("Find"));
    mniSearchFind->setObjectName(QStringLiteral("mniSearchFind"));
    QAction* mniSearchFindNext = searchMenu->addAction(QStringLiteral("Find Next"));
    mniSearchFindNext->setObjectName(QStringLiteral("mniSearchFindNext"));
    QAction* mniSearchReplace = searchMenu->addAction(QStringLiteral("Replace"));
    mniSearchReplace->setObjectName(QStringLiteral("mniSearchReplace"));

    // CoolBar1 / ToolBar1
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // setDefaultAction makes each button take its action's text, tool tip and enabled state and
    // trigger the action when clicked, so disabling acLoad also disables tbOpen.
    auto addButton = [toolBar](const char* name, QAction* action) {
        auto* button = new QToolButton(toolBar);
        button->setObjectName(QLatin1String(name));
        button->setDefaultAction(action);
        toolBar->addWidget(button);
        return button;
    };
    addButton("tbOpen", acLoad);
    addButton("tbSave", acSave);
    addButton("btnSearchFind", mniSearchFind);
    addButton("btnSearchFindNext", mniSearchFindNext);
    addButton("btnSearchReplace", mniSearchReplace);
    toolBar->addSeparator()->setObjectName(QStringLiteral("ToolButton2"));
    addButton("tbPrior", actPrior);
    addButton("tbNext", actNext);

    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("pgcData"));
    auto* statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("StatusBar1"));
    statusBar->setSizeGripEnabled(false);

    // With no margins or spacing the bars and pages sit edge to edge; stretch factor 1 makes the
    // pages the only part that grows when the window is resized.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(toolBar);
    layout->addWidget(Pages, 1);
    layout->addWidget(statusBar);

    SetPriorAction(actPrior);
    SetNextAction(actNext);
    SetPageControl(Pages);
    SetSearchActions(mniSearchFind, mniSearchFindNext, mniSearchReplace);
}

// Load is enabled only for a non-null link that can write; Save is not touched here, so a
// read-only value can still be saved to a file.
void TCommonFieldEditForm::SetDataLink(TFieldLink* link)
{
    TFieldEditForm::SetDataLink(link);
    acLoad->setEnabled(link && link->CanWrite());
}
