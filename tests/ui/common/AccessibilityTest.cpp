// Every window and dialog, opened offscreen: each control that takes the
// keyboard focus must have an accessible name, as the accessibility bridge
// reports it, that is neither empty nor just the control's current value
// (a screen reader would announce "id" instead of "File name field"); and
// each label must say how its text is shown.
#include "ui/common/FakeUserServices.h"
#include "ui/jobs/JobFormTestSupport.h"
#include "ui/main/MainWindowTestSupport.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "transfer/USessionManager.h"
#include "ui/batch/USimpleBatchFileCreateDlg.h"
#include "ui/common/UAccessibleNames.h"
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
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>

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

// The shown focusable controls of the window whose bridge name is empty, or
// equals their value without being the name the code gave them (a table's
// interface reports its name as its value too). A control that hands its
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
            if (name.isEmpty())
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
                 return form;
             }},
            {"SQL window, messages",
             [](AccessibilityTest& t) {
                 auto form = std::make_unique<TSqlForm>(t.Db.get());
                 form->SetSqlText("delete from docs where 0");
                 form->actRunSqlExecute();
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

// The export dialog's fields as a screen reader hears them: the name the
// code gives or the label's caption, and the current text as the value.
TEST_F(AccessibilityTest, ExportFieldsAreNamedByTheCodeOrTheirLabel)
{
    std::unique_ptr<QWidget> form =
        JobForm(std::make_unique<TLobExportForm>(Db.get(), Lob.get(), &Manager));
    form->show();
    const struct {
        const char* Control;
        const char* Name;
    } cases[] = {
        {"cbNameField", "File name field"},   {"cbExtField", "File extension field"},
        {"cbSubFolderField", "Sub folder field"}, {"cbLobField", "LOB Field"},
        {"cbTable", "Table"},                 {"deSaveTo", "Save To"},
    };
    for (const auto& c : cases) {
        auto* control = form->findChild<QWidget*>(c.Control);
        ASSERT_NE(control, nullptr) << c.Control;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        EXPECT_EQ(face->text(QAccessible::Name).toStdString(), c.Name) << c.Control;
        if (auto* combo = qobject_cast<QComboBox*>(control)) {
            EXPECT_EQ(face->text(QAccessible::Value), combo->currentText()) << c.Control;
        }
    }
}

}  // namespace
