// Every window and dialog, opened offscreen: each control that takes the
// keyboard focus must have an accessible name, as the accessibility bridge
// reports it, that is neither empty nor just the control's current value
// (a screen reader would announce "id" instead of "File name field"); a
// combo box is named by its value and labelled through the labelled-by
// relation; and each label must say how its text is shown. The window
// scenario "accessibility_bus" checks the same through the real bus.
#include "ui/common/FakeUserServices.h"
#include "ui/jobs/JobFormTestSupport.h"
#include "ui/main/MainWindowTestSupport.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "transfer/USessionManager.h"
#include "ui/batch/USimpleBatchFileCreateDlg.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/UAccessiblePassword.h"
#include "ui/common/UFocusReturn.h"
#include "ui/common/UTextViewerForm.h"
#include "ui/createtable/UCreateTableDlg.h"
#include "ui/createtable/UTableCreateExecuteForm.h"
#include "ui/fieldeditor/UBinaryEditor.h"
#include "ui/fieldeditor/UBlobFieldEditor.h"
#include "ui/fieldeditor/UFieldEditForm.h"
#include "ui/fieldeditor/UStringEditor.h"
#include "ui/jobs/ULobExportForm.h"
#include "ui/jobs/ULobImportForm.h"
#include "ui/jobs/ULobMergeForm.h"
#include "ui/jobs/USessionSaveDlg.h"
#include "ui/jobs/UStartTaskDlg.h"
#include "ui/logon/USqliteLogonForm.h"
#include "ui/main/UAboutBoxDialog.h"
#include "ui/main/ULogViewerForm.h"
#include "ui/main/UMainForm.h"
#include "ui/main/UQuillaryFormManager.h"
#include "ui/main/UQuillaryOptionDlg.h"
#include "ui/main/UTabRenameDlg.h"
#include "ui/report/UExceptionReportDlg.h"
#include "ui/report/UNotifyUpdateDlg.h"
#include "ui/sql/UPlainSqlPage.h"
#include "ui/sql/USearchDialog.h"
#include "ui/sql/USqlForm.h"
#include "ui/tree/UDBObjectView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <QAbstractButton>
#include <QGroupBox>
#include <QStackedWidget>
#include <QStyle>
#include <algorithm>
#include <map>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// "QComboBox cbNameField in pnlControls/TLobExportForm"
QString Describe(const QWidget* widget)
{
    QString path;
    for (const QObject* up = widget->parent(); up; up = up->parent())
        path += (path.isEmpty() ? "" : "/") + (up->objectName().isEmpty() ? up->metaObject()->className()
                                                                           : up->objectName());
    return QString("%1 '%2' in %3").arg(widget->metaObject()->className(), widget->objectName(), path);
}

// The caption of the first label of the labelled-by relation, or "".
QString RelationLabel(QAccessibleInterface* face)
{
    for (const auto& relation : face->relations(QAccessible::Label))
        if (relation.first)
            return LabelCaptionAsName(relation.first->text(QAccessible::Name));
    return QString();
}

// The shown focusable controls of the window whose bridge name is empty, or
// equals their value without being the name the code gave them (a table's
// interface reports its name as its value too); combo boxes without a label
// or a name the code gave, or whose name is not their value. A control that hands its
// focus to another is skipped (the other is checked); controls of other
// windows (popups, dialogs) are not walked.
void CollectUnnamedControls(QWidget* window, QStringList& faults)
{
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* widget : widgets) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || widget->window() != window ||
            !widget->isVisibleTo(window))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
        QString fault;
        if (!face) {
            fault = "no accessible interface";
        } else {
            const QString name = face->text(QAccessible::Name).trimmed();
            const QString value = face->text(QAccessible::Value).trimmed();
            if (face->role() == QAccessible::ComboBox) {
                if (RelationLabel(face).isEmpty() && widget->accessibleName().isEmpty())
                    fault = "no label";
                else if (!value.isEmpty() && name != value)
                    fault = "the name '" + name + "' is not the value '" + value + "'";
            } else if (name.isEmpty())
                fault = "no name";
            else if (name == value && name != widget->accessibleName().trimmed())
                fault = "the name is the value '" + value + "'";
        }
        if (!fault.isEmpty() && !faults.contains(Describe(widget) + ": " + fault))
            faults << Describe(widget) + ": " + fault;
    }
}

// The faults of the window with each page of its tab controls shown in turn.
QStringList UnnamedControls(QWidget* window)
{
    QStringList faults;
    CollectUnnamedControls(window, faults);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        const int shown = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            tabs->setCurrentIndex(page);
            CollectUnnamedControls(window, faults);
        }
        tabs->setCurrentIndex(shown);
    }
    return faults;
}

// The windows of the program on one database file with a table of large
// objects; each case builds its window, fills it as a user would see it,
// and hands it back.
class AccessibilityTest : public ::testing::Test {
public:
    void SetUp() override
    {
        InstallAccessibleNames();
        WriteAppSetting(AppSettingProductPage, "https://example.org/download");
        EnsureAppDataDir();
        CreateDatabase(Dir.File("test.db"), "create table docs(id integer primary key, data blob, name text);"
                                            "insert into docs values(1, x'00ff', 'first')");
        Db = std::make_unique<TTestDbObjects>(Dir.File("test.db"));
        Lob = std::make_unique<TTestLobObjects>(*Db);
        Manager.SetSaveDialog(&SaveDialog);
    }

    void TearDown() override { WriteAppSetting(AppSettingProductPage, ""); }

    template <class TJobForm>
    std::unique_ptr<QWidget> JobForm(std::unique_ptr<TJobForm> form)
    {
        form->InitTables();
        form->SetTable("", "docs");
        return form;
    }

    std::unique_ptr<QWidget> MainWindow()
    {
        TMainFormContext context;
        context.DBObjects = &FakeProvider;
        auto form = std::make_unique<TMainForm>(context);
        form->SetObjectView(std::make_unique<TFakeObjectTree>());
        form->GetFormManager()->SetSqlPageCreator([](QWidget* page) { return new TPlainSqlPage(page); });
        // Logged on with a SQL page open: the page tabs name the page.
        FakeProvider.Dialog->Database = Dir.File("main.db");
        form->findChild<QAction*>("actLogon")->trigger();
        form->findChild<QAction*>("actNewSql")->trigger();
        return form;
    }

    // The field editor window of the kind, with all its view tabs.
    std::unique_ptr<QWidget> FieldEditor(std::unique_ptr<TFieldEditor> editor)
    {
        QWidget* window = editor->GetEditForm();
        Editors.push_back(std::move(editor));
        return std::unique_ptr<QWidget>(window);
    }

    // The windows of the program, each as a user would see it.
    using TMake = std::function<std::unique_ptr<QWidget>(AccessibilityTest&)>;
    struct TWindowCase {
        const char* Window;
        TMake Make;
    };
    static const std::vector<TWindowCase>& Windows()
    {
        static const std::vector<TWindowCase> cases = {
            {"main window", [](AccessibilityTest& t) { return t.MainWindow(); }},
            {"logon", [](AccessibilityTest&) { return std::make_unique<TSqliteLogonForm>(); }},
            {"object tree", [](AccessibilityTest&) { return std::make_unique<TDBObjectView>(); }},
            {"SQL window",
             [](AccessibilityTest& t) {
                 auto form = std::make_unique<TSqlForm>(t.Db.get());
                 form->SetSqlText("select * from docs");
                 form->actRunSqlExecute();
                 EXPECT_TRUE(ProcessEventsUntil([&form] { return !form->IsWorking(); }));
                 return form;
             }},
            {"SQL window, messages",
             [](AccessibilityTest& t) {
                 auto form = std::make_unique<TSqlForm>(t.Db.get());
                 form->SetSqlText("delete from docs where 0");
                 form->actRunSqlExecute();
                 EXPECT_TRUE(ProcessEventsUntil([&form] { return !form->IsWorking(); }));
                 EXPECT_TRUE(form->findChild<QWidget*>("memInfo")->isVisibleTo(form.get()));
                 return form;
             }},
            {"field editor, text", [](AccessibilityTest& t) { return t.FieldEditor(std::make_unique<TStringEditor>()); }},
            {"field editor, bytes", [](AccessibilityTest& t) { return t.FieldEditor(std::make_unique<TBinaryEditor>()); }},
            {"field editor, large object",
             [](AccessibilityTest& t) { return t.FieldEditor(std::make_unique<TBlobFieldEditor>()); }},
            {"import",
             [](AccessibilityTest& t) {
                 return t.JobForm(std::make_unique<TLobImportForm>(t.Db.get(), t.Lob.get(), &t.Manager));
             }},
            {"export",
             [](AccessibilityTest& t) {
                 return t.JobForm(std::make_unique<TLobExportForm>(t.Db.get(), t.Lob.get(), &t.Manager));
             }},
            {"export, from a query",
             [](AccessibilityTest& t) {
                 std::unique_ptr<QWidget> form =
                     t.JobForm(std::make_unique<TLobExportForm>(t.Db.get(), t.Lob.get(), &t.Manager));
                 auto* fromType = form->findChild<QWidget*>("rgFromType");
                 fromType->findChildren<QRadioButton*>().at(1)->click();
                 EXPECT_TRUE(form->findChild<QWidget*>("edtQuery")->isVisibleTo(form.get()));
                 return form;
             }},
            {"merge",
             [](AccessibilityTest& t) { return t.JobForm(std::make_unique<TLobMergeForm>(t.Db.get(), t.Lob.get())); }},
            {"start task", [](AccessibilityTest& t) { return std::make_unique<TStartTaskDlg>(&t.Manager); }},
            {"session save", [](AccessibilityTest&) { return std::make_unique<TSessionSaveDlg>(); }},
            {"simple batch file", [](AccessibilityTest&) { return std::make_unique<TSimpleBatchFileCreateDlg>(); }},
            {"create table", [](AccessibilityTest&) { return std::make_unique<TCreateTableDlg>(); }},
            {"create table run", [](AccessibilityTest&) { return std::make_unique<TTableCreateExecuteForm>(); }},
            {"about", [](AccessibilityTest&) { return std::make_unique<TAboutBoxDialog>(); }},
            {"options", [](AccessibilityTest&) { return std::make_unique<TQuillaryOptionDlg>(); }},
            {"exception report", [](AccessibilityTest&) { return std::make_unique<TExceptionReportDlg>(); }},
            {"update notice",
             [](AccessibilityTest&) {
                 auto dialog = std::make_unique<TNotifyUpdateDlg>();
                 dialog->ShowUpdateAvailable();
                 return dialog;
             }},
            {"search", [](AccessibilityTest&) { return std::make_unique<TSearchDialog>(); }},
            {"tab rename", [](AccessibilityTest&) { return std::make_unique<TTabRenameDlg>(); }},
            {"text viewer", [](AccessibilityTest&) { return std::make_unique<TTextViewerForm>(); }},
            {"log viewer", [](AccessibilityTest&) { return std::make_unique<TLogViewerForm>(); }},
        };
        return cases;
    }

    TTempDir Dir;
    TFakeUserServices User{mbNo};
    TFakeSaveDialog SaveDialog;
    TSessionManager Manager;
    TFakeDBProvider FakeProvider;
    std::unique_ptr<TTestDbObjects> Db;
    std::unique_ptr<TTestLobObjects> Lob;
    std::vector<std::unique_ptr<TFieldEditor>> Editors;
};

TEST_F(AccessibilityTest, EveryFocusableControlHasANameOtherThanItsValue)
{
    for (const auto& c : Windows()) {
        std::unique_ptr<QWidget> window = c.Make(*this);
        window->show();
        const QStringList faults = UnnamedControls(window.get());
        EXPECT_TRUE(faults.isEmpty()) << c.Window << ":\n  " << faults.join("\n  ").toStdString();
        window->hide();
        if (!Editors.empty() && Editors.back()->GetEditForm() == window.get())
            (void)window.release();  // the field editor frees its window
    }
}

// Every text the program writes read-only (messages, a log, an error, a
// job's output) takes a caret from the keys, so that a reader reads it line
// by line.
TEST_F(AccessibilityTest, EveryReadOnlyTextIsReadByKeyboard)
{
    for (const auto& c : Windows()) {
        std::unique_ptr<QWidget> window = c.Make(*this);
        QStringList silent;
        const auto check = [&](QWidget* text, bool readOnly, Qt::TextInteractionFlags flags) {
            if (readOnly && !(flags & Qt::TextSelectableByKeyboard))
                silent << Describe(text);
        };
        for (QTextEdit* text : window->findChildren<QTextEdit*>())
            check(text, text->isReadOnly(), text->textInteractionFlags());
        for (QPlainTextEdit* text : window->findChildren<QPlainTextEdit*>())
            check(text, text->isReadOnly(), text->textInteractionFlags());
        EXPECT_TRUE(silent.isEmpty()) << c.Window << ":\n  " << silent.join("\n  ").toStdString();
        if (!Editors.empty() && Editors.back()->GetEditForm() == window.get())
            (void)window.release();  // the field editor frees its window
    }
}

// After the logon, after each dialog closes and after the pages go, the
// main window's focus is on a control a reader can name, never on the empty
// pager of the SQL windows (whose tab list is named by its current page).
TEST_F(AccessibilityTest, AfterEachDialogTheFocusIsOnANamedControl)
{
    // The tree brings its own widget, as in the program: it comes after the
    // pager in the window's chain of focus.
    class TWidgetTree : public TFakeObjectTree {
    public:
        QWidget* Widget() override { return &View; }
        TDBObjectView View;
    };
    InstallFocusReturn();
    TMainFormContext context;
    context.DBObjects = &FakeProvider;
    auto window = std::make_unique<TMainForm>(context);
    TMainForm* main = window.get();
    auto tree = std::make_unique<TWidgetTree>();
    QTreeWidget* treeControl = tree->View.GetTree();
    main->SetObjectView(std::move(tree));
    main->GetFormManager()->SetSqlPageCreator([](QWidget* page) { return new TPlainSqlPage(page); });
    FakeProvider.Dialog->Database = Dir.File("main.db");
    QTabBar* pager = window->findChild<QTabWidget*>("pgcChild")->tabBar();
    const auto trigger = [main](const char* name) { return [main, name] { main->findChild<QAction*>(name)->trigger(); }; };
    // The logon, as the window's first activation runs it: the window
    // takes the keyboard once the logon dialog has gone.
    window->show();
    trigger("actLogon")();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(window->focusWidget(), treeControl);
    const auto closeWith = [](int result) {
        return [result](QWidget* dialog) {
            ASSERT_NE(dialog, nullptr);
            static_cast<QDialog*>(dialog)->done(result);
        };
    };
    // Import with a changed setting, closed with "No" to saving it.
    const auto importAnsweredNo = [this, main] {
        WithModalDialog(
            [](QWidget* dialog) {
                ASSERT_NE(dialog, nullptr);
                dialog->findChild<QLineEdit*>("edtLoadFolder")->setText(QStringLiteral("somewhere"));
                static_cast<QDialog*>(dialog)->reject();
            },
            [this, main] {
                std::unique_ptr<QWidget> form =
                    JobForm(std::make_unique<TLobImportForm>(Db.get(), Lob.get(), &Manager));
                form->setParent(main, Qt::Dialog);
                static_cast<QDialog*>(form.get())->exec();
            });
        ASSERT_FALSE(User.Questions.empty());
        EXPECT_EQ(User.Questions.back().rfind("Save changed session now?", 0), 0u);
    };
    const struct {
        const char* Step;
        std::function<void()> Run;
    } steps[] = {
        {"a page opened", trigger("actNewSql")},
        {"Options, Escape", [&] { WithModalDialog(closeWith(QDialog::Rejected), trigger("Options1")); }},
        {"About, Escape", [&] { WithModalDialog(closeWith(QDialog::Rejected), trigger("mniAbout")); }},
        {"Log, Escape", [&] { WithModalDialog(closeWith(QDialog::Rejected), trigger("ShowLog1")); }},
        {"Import, No to saving the task", importAnsweredNo},
        {"the last page closed", [&] { main->GetFormManager()->CloseAll(); }},
        {"Log Off", trigger("actLogoff")},
        {"Log On", trigger("actLogon")},
        {"a page opened and Log Off", [&] {
             trigger("actNewSql")();
             trigger("actLogoff")();
         }},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Step);
        s.Run();
        (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }, 1000);
        QApplication::processEvents();
        QWidget* focused = window->focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_NE(focused, pager);
        EXPECT_TRUE(focused->isVisible() && focused->isEnabled()) << Describe(focused).toStdString();
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(focused);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty()) << Describe(focused).toStdString();
    }
    // Logged on again, the focus is on the tree of the database.
    trigger("actLogon")();
    EXPECT_EQ(window->focusWidget(), treeControl);
    // The empty pager takes no focus; with a page it does, and the page
    // just opened has the focus.
    EXPECT_FALSE(pager->focusPolicy() & Qt::TabFocus);
    trigger("actNewSql")();
    EXPECT_TRUE(pager->focusPolicy() & Qt::TabFocus);
    auto* pages = window->findChild<QTabWidget*>("pgcChild");
    EXPECT_TRUE(pages->currentWidget()->isAncestorOf(window->focusWidget()));
}

// A password field gives a reader, and the accessibility bus, the
// characters it shows (bullets), never its text: not through its
// interface, not in the events that tell of its changes.
TEST_F(AccessibilityTest, APasswordFieldSendsNoTextToTheAccessibilityLayer)
{
    InstallAccessibleNames();
    // What would reach the bus.
    QStringList told;
    const auto record = [&told](QAccessibleEvent* event) {
        switch (event->type()) {
        case QAccessible::TextInserted:
            told << static_cast<QAccessibleTextInsertEvent*>(event)->textInserted();
            break;
        case QAccessible::TextRemoved:
            told << static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved();
            break;
        case QAccessible::TextUpdated:
            told << static_cast<QAccessibleTextUpdateEvent*>(event)->textRemoved()
                 << static_cast<QAccessibleTextUpdateEvent*>(event)->textInserted();
            break;
        case QAccessible::ValueChanged:
            told << static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
            break;
        default:
            break;
        }
    };
    const QString secret = QStringLiteral("Qz7 Secret.");
    TSqliteLogonForm form;
    form.show();
    for (const char* name : {"edtPassword", "edtSSHPassword"}) {
        SCOPED_TRACE(name);
        told.clear();
        auto* field = form.findChild<QLineEdit*>(name);
        ASSERT_NE(field, nullptr);
        field->setText(secret);
        field->setCursorPosition(3);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(field);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), QAccessible::EditableText);
        EXPECT_TRUE(face->state().passwordEdit);
        EXPECT_FALSE(face->text(QAccessible::Name).isEmpty());
        EXPECT_FALSE(face->text(QAccessible::Name).contains(secret));
        EXPECT_FALSE(face->text(QAccessible::Description).contains(secret));
        // The characters the field shows: as many as typed, each a bullet.
        const QChar bullet(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field));
        const auto masked = [bullet](const QString& text) {
            return std::all_of(text.begin(), text.end(), [bullet](QChar c) { return c == bullet; });
        };
        QAccessibleTextInterface* text = face->textInterface();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->characterCount(), secret.size());
        EXPECT_EQ(text->cursorPosition(), 3);
        QStringList read = {face->text(QAccessible::Value), text->text(0, text->characterCount())};
        int start = 0;
        int end = 0;
        for (auto boundary : {QAccessible::CharBoundary, QAccessible::WordBoundary, QAccessible::LineBoundary,
                              QAccessible::SentenceBoundary, QAccessible::ParagraphBoundary}) {
            read << text->textAtOffset(3, boundary, &start, &end) << text->textBeforeOffset(3, boundary, &start, &end)
                 << text->textAfterOffset(3, boundary, &start, &end);
        }
        EXPECT_EQ(text->text(0, text->characterCount()).size(), secret.size());
        for (const QString& piece : read)
            EXPECT_TRUE(masked(piece)) << piece.toStdString();
        // The changes a line edit tells, as it tells them (Qt tells them
        // only while a reader listens, which it does not offscreen).
        QAccessibleTextInsertEvent inserted(field, 0, secret);
        PassWithoutSecrets(&inserted, record);
        QAccessibleTextRemoveEvent removed(field, 0, secret);
        PassWithoutSecrets(&removed, record);
        QAccessibleTextUpdateEvent updated(field, 0, secret, secret.left(4));
        PassWithoutSecrets(&updated, record);
        QAccessibleValueChangeEvent value(field, secret);
        PassWithoutSecrets(&value, record);
        ASSERT_EQ(told.size(), 5);
        for (const QString& piece : told)
            EXPECT_TRUE(masked(piece)) << piece.toStdString();
        // That characters were typed or deleted: as many as there were.
        EXPECT_EQ(told[0].size(), secret.size());
        EXPECT_EQ(told[3].size(), 4);
    }
    // Another field's text goes on as it is.
    told.clear();
    auto* file = form.findChild<QLineEdit*>("edtSqliteFile");
    ASSERT_NE(file, nullptr);
    QAccessibleTextInsertEvent inserted(file, 0, secret);
    PassWithoutSecrets(&inserted, record);
    EXPECT_EQ(told, QStringList{secret});
}

// The pages of a tab control are a layer of layout a reader passes over
// silently (not a "layered pane" at every page change), and the main
// window's page tabs are named.
TEST_F(AccessibilityTest, TabPagesAreLayoutAndTheMainWindowsTabsAreNamed)
{
    for (const auto& c : Windows()) {
        std::unique_ptr<QWidget> window = c.Make(*this);
        for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
            auto* stack = tabs->findChild<QStackedWidget*>(QString(), Qt::FindDirectChildrenOnly);
            ASSERT_NE(stack, nullptr);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(stack);
            ASSERT_NE(face, nullptr);
            EXPECT_EQ(face->role(), QAccessible::Client) << c.Window << ": " << Describe(tabs).toStdString();
        }
        if (std::string(c.Window) == "main window") {
            EXPECT_FALSE(window->findChild<QTabWidget*>("pgcChild")->tabBar()->accessibleName().isEmpty());
        }
        if (!Editors.empty() && Editors.back()->GetEditForm() == window.get())
            (void)window.release();  // the field editor frees its window
    }
}

// A job dialog opens on its first field, not on the output pages below.
TEST_F(AccessibilityTest, JobDialogsOpenOnTheirFirstField)
{
    for (const auto& c : Windows()) {
        const std::string name = c.Window;
        if (name != "import" && name != "export" && name != "merge")
            continue;
        std::unique_ptr<QWidget> window = c.Make(*this);
        window->show();
        QApplication::setActiveWindow(window.get());
        QWidget* focused = window->focusWidget();
        ASSERT_NE(focused, nullptr) << name;
        EXPECT_TRUE(window->findChild<QWidget*>("pnlControls")->isAncestorOf(focused))
            << name << ": " << Describe(focused).toStdString();
        window->hide();
    }
}

// An accelerator (Alt and a letter) reaches one control: the letters of
// the window's labels, buttons, check boxes, group boxes and page tabs are
// all different, so that the first press of a key is the right one.
TEST_F(AccessibilityTest, EveryAcceleratorReachesOneControl)
{
    const auto accelerator = [](const QString& text) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text[i] != QLatin1Char('&'))
                continue;
            if (text[i + 1] != QLatin1Char('&'))
                return text[i + 1].toLower();
            ++i;
        }
        return QChar();
    };
    for (const auto& c : Windows()) {
        std::unique_ptr<QWidget> window = c.Make(*this);
        std::map<QChar, QStringList> owners;
        // A control on a page not in front (a view's tab), disabled (Stop
        // while no job runs) or in a window of its own takes no key.
        const auto reachable = [&](const QWidget* control) {
            if (!control->isEnabled() || control->window() != window.get())
                return false;
            for (const QWidget* w = control; w && w != window.get(); w = w->parentWidget())
                if (auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
                    if (stack->currentWidget() != w)
                        return false;
            return true;
        };
        const auto add = [&](const QWidget* control, const QString& text, const QString& what) {
            if (!reachable(control))
                return;
            const QChar key = accelerator(text);
            if (!key.isNull())
                owners[key] << what + " \"" + text + "\"";
        };
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy())
                add(label->buddy(), label->text(), label->objectName());
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
            add(button, button->text(), button->objectName());
        for (const QGroupBox* box : window->findChildren<QGroupBox*>())
            add(box, box->title(), box->objectName());
        for (const QTabWidget* pages : window->findChildren<QTabWidget*>())
            for (int i = 0; i < pages->count(); ++i)
                add(pages, pages->tabText(i), pages->objectName());
        QStringList clashes;
        for (const auto& [key, list] : owners)
            if (list.size() > 1)
                clashes << QString(key) + ": " + list.join(", ");
        EXPECT_TRUE(clashes.isEmpty()) << c.Window << ":\n  " << clashes.join("\n  ").toStdString();
        if (!Editors.empty() && Editors.back()->GetEditForm() == window.get())
            (void)window.release();  // the field editor frees its window
    }
}

// A label left to guess its format shows text that looks like markup as
// rich text, loading the pictures it names: a label that may show a name, a
// path, a value or an error shows plain text, and every label of the program
// says which it is, so that a new one cannot guess.
TEST_F(AccessibilityTest, EveryLabelChoosesPlainOrRichText)
{
    for (const auto& c : Windows()) {
        std::unique_ptr<QWidget> window = c.Make(*this);
        window->show();
        QStringList guessing;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->textFormat() == Qt::AutoText)
                guessing << Describe(label);
        EXPECT_TRUE(guessing.isEmpty()) << c.Window << ":\n  " << guessing.join("\n  ").toStdString();
        window->hide();
        if (!Editors.empty() && Editors.back()->GetEditForm() == window.get())
            (void)window.release();  // the field editor frees its window
    }
}

// The job dialogs' combo boxes as a screen reader hears them: the current
// text as name and value, the caption beside them through the labelled-by
// relation, the list of items (and the edit field of an editable one) as
// children; other fields by their name.
TEST_F(AccessibilityTest, ComboBoxesAreNamedByTheirValueAndLabelledByTheirCaption)
{
    std::vector<std::unique_ptr<QWidget>> forms;
    forms.push_back(JobForm(std::make_unique<TLobExportForm>(Db.get(), Lob.get(), &Manager)));
    forms.push_back(JobForm(std::make_unique<TLobMergeForm>(Db.get(), Lob.get())));
    const struct {
        int Form;
        const char* Control;
        const char* Label;
    } cases[] = {
        {0, "cbNameField", "File Name"}, {0, "cbExtField", "File Extension"},
        {0, "cbSubFolderField", "Create By Field"}, {0, "cbLobField", "LOB Field"},
        {0, "cbTable", "Table"}, {0, "cbbSchema", "Schema"},
        {0, "deSaveTo", "Save To"}, {1, "cbTable", "Table"},
        {1, "cbLobField", "Lob Field"}, {1, "edtSaveFile", "Save to file"},
    };
    for (const auto& c : cases) {
        QWidget* form = forms[c.Form].get();
        form->show();
        auto* control = form->findChild<QWidget*>(c.Control);
        ASSERT_NE(control, nullptr) << c.Control;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        auto* combo = qobject_cast<QComboBox*>(control);
        if (!combo) {
            EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.Label) << c.Control;
            continue;
        }
        EXPECT_EQ(RelationLabel(face).toStdString(), c.Label) << c.Control;
        // Without a value the label is the name too.
        EXPECT_EQ(face->text(QAccessible::Name),
                  combo->currentText().isEmpty() ? QString::fromLatin1(c.Label) : combo->currentText())
            << c.Control;
        EXPECT_EQ(face->text(QAccessible::Value), combo->currentText()) << c.Control;
        // The list, then the edit field or the current item.
        ASSERT_EQ(face->childCount(), combo->isEditable() || combo->currentIndex() >= 0 ? 2 : 1) << c.Control;
        EXPECT_EQ(face->child(0)->object(), static_cast<QObject*>(combo->view())) << c.Control;
        EXPECT_EQ(face->indexOfChild(face->child(0)), 0) << c.Control;
        if (combo->isEditable()) {
            // The edit field takes the focus: it is named by the label too.
            EXPECT_EQ(face->child(1)->object(), static_cast<QObject*>(combo->lineEdit())) << c.Control;
            EXPECT_EQ(face->child(1)->text(QAccessible::Name).toStdString(), c.Label) << c.Control;
        } else {
            // The value is its text too (what Orca reads as its value), and
            // the current item is a child that a reader can be told of.
            QAccessibleTextInterface* text = face->textInterface();
            ASSERT_NE(text, nullptr) << c.Control;
            EXPECT_EQ(text->text(0, text->characterCount()), combo->currentText()) << c.Control;
            if (combo->currentIndex() >= 0) {
                QAccessibleInterface* item = face->child(1);
                ASSERT_NE(item, nullptr) << c.Control;
                EXPECT_EQ(item->role(), QAccessible::ListItem) << c.Control;
                EXPECT_EQ(item->text(QAccessible::Name), combo->currentText()) << c.Control;
                EXPECT_EQ(item->parent()->object(), static_cast<QObject*>(combo)) << c.Control;
                EXPECT_EQ(face->indexOfChild(item), 1) << c.Control;
                EXPECT_TRUE(item->state().selected) << c.Control;
            }
        }
    }
}

// Selecting an item of the closed list through the bridge chooses it as a
// click does: it becomes the current item and the dialog hears of it. The
// current item is the one selected in the list.
TEST_F(AccessibilityTest, AnItemSelectedInTheClosedListBecomesTheCurrentOne)
{
    CreateDatabase(Dir.File("test.db"), "create table pics(id integer primary key, img blob, tag text)");
    std::unique_ptr<QWidget> form = JobForm(std::make_unique<TLobMergeForm>(Db.get(), Lob.get()));
    form->show();
    auto* table = form->findChild<QComboBox*>("cbTable");
    auto* lobField = form->findChild<QComboBox*>("cbLobField");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(table);
    QAccessibleTableInterface* list = face->child(0)->tableInterface();
    ASSERT_NE(list, nullptr);
    const int pics = table->findText(QStringLiteral("pics"));
    ASSERT_GE(pics, 0);
    EXPECT_EQ(list->selectedRows(), QList<int>{table->currentIndex()});
    QSignalSpy activated(table, &QComboBox::activated);
    ASSERT_TRUE(list->selectRow(pics));
    EXPECT_EQ(table->currentIndex(), pics);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("pics"));
    EXPECT_EQ(activated.count(), 1);
    // The dialog loaded the chosen table's fields.
    EXPECT_EQ(lobField->currentText(), QStringLiteral("img"));
    // Chosen in code, the new item is the one selected.
    table->setCurrentIndex(table->findText(QStringLiteral("docs")));
    EXPECT_EQ(list->selectedRows(), QList<int>{table->currentIndex()});
    EXPECT_EQ(activated.count(), 1);
}

// A name taken from a label follows the label: the batch dialog of a task
// names its first field "Task File" as its label reads.
TEST_F(AccessibilityTest, ANameTakenFromALabelFollowsItsText)
{
    TSimpleBatchFileCreateDlg dialog;
    dialog.SetKind("task");
    dialog.show();
    auto* field = dialog.findChild<QWidget*>("edtSessionFile");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name), QStringLiteral("Task File"));
    EXPECT_EQ(LabelCaptionAsName(dialog.findChild<QLabel*>("lblSessionFile")->text()), QStringLiteral("Task File"));
}

// The object tree's pop-up menu opens with the Menu key and Shift+F10, and
// while it is open it is a child of the tree's panel, so a screen reader
// walking the window finds its entries (the menu, a window of its own,
// names the application as its parent).
TEST_F(AccessibilityTest, TheTreeMenuOpensFromTheKeyboardAndIsFoundWhileOpen)
{
    TDBObjectView view;
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    QTreeWidget* tree = view.GetTree();
    tree->setFocus();
    QMenu* menu = view.GetPopupMenu();
    QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(&view);
    const int closedChildren = panel->childCount();
    const struct {
        const char* Key;
        Qt::Key Key_;
        Qt::KeyboardModifiers Modifiers;
    } cases[] = {{"Menu", Qt::Key_Menu, Qt::NoModifier}, {"Shift+F10", Qt::Key_F10, Qt::ShiftModifier}};
    for (const auto& c : cases) {
        QTest::keyClick(tree, c.Key_, c.Modifiers);
        ASSERT_TRUE(menu->isVisible()) << c.Key;
        ASSERT_EQ(panel->childCount(), closedChildren + 1) << c.Key;
        QAccessibleInterface* opened = panel->child(closedChildren);
        EXPECT_EQ(opened->object(), static_cast<QObject*>(menu)) << c.Key;
        EXPECT_EQ(panel->indexOfChild(opened), closedChildren) << c.Key;
        EXPECT_GT(opened->childCount(), 0) << c.Key;
        QTest::keyClick(menu, Qt::Key_Escape);
        EXPECT_FALSE(menu->isVisible()) << c.Key;
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << c.Key;
        EXPECT_EQ(panel->childCount(), closedChildren) << c.Key;
    }
}

}  // namespace
