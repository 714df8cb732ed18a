/*
 * Builds the main window's concrete parts and wires them together: a new database object view
 * becomes the window's object tree, the view's import, export, create-table and table-structure
 * requests are routed to the window's commands or to dialogs, the form manager learns to build SQL
 * windows as TSqlFormPage and gets the job dialogs, and the dialog factory gets the start-task and
 * update dialogs. The handlers hold the window, the view and the context's pointers by pointer or
 * reference, so they depend on those objects living as long as the handlers do.
 */
#include "ui/main/UMainWindowParts.h"

#include "ui/common/UCommandGuard.h"
#include "ui/createtable/UCreateTableDlg.h"
#include "ui/tree/UDBObjectView.h"
#include "ui/main/UDialogFactory.h"
#include "ui/jobs/ULobExportForm.h"
#include "ui/jobs/ULobImportForm.h"
#include "ui/jobs/ULobMergeForm.h"
#include "ui/main/UMainForm.h"
#include "ui/report/UNotifyUpdateDlg.h"
#include "ui/tree/UObjectTreeView.h"
#include "ui/main/UQuillaryFormManager.h"
#include "ui/sql/USqlForm.h"
#include "ui/sql/USqlPage.h"
#include "ui/jobs/UStartTaskDlg.h"

#include <memory>

namespace {
// The SQL window as a page of the main window.
class TSqlFormPage : public TSqlForm, public TSqlPage {
public:
    using TSqlForm::TSqlForm;
    // Each TSqlPage call is forwarded to the matching TSqlForm member, so the form manager can
    // drive the SQL form through the TSqlPage interface alone.
    void SetSqlText(const std::string& text) override { TSqlForm::SetSqlText(text); }
    void RunSql() override { actRunSqlExecute(); }
    // QueryClose decides; a false answer keeps the page open.
    bool CanClosePage() override { return QueryClose(); }
};

// The object tree widget in the main window's left panel; it brings its own
// pop-up menu with every command of the tree.
class TObjectTree : public TObjectTreeView {
public:
    // The view is held without ownership; its Qt parent is the main window, which deletes it.
    explicit TObjectTree(TDBObjectView* view) : View(view) {}
    // Returning the view is what lets SetObjectView put it in place of the window's own tree
    // controls.
    QWidget* Widget() override { return View; }
    void SetDBObjectFactory(TDBObjectProvider* provider) override { View->SetDBObjectProvider(provider); }
    void Clear() override { View->Clear(); }
    std::string GetSelectedObject() const override { return View->GetSelectedObject(); }
    std::string GetSelectedTable() const override { return View->GetSelectedTable(); }
    std::string GetSchema() const override { return View->GetSchema(); }
    void SetViewDataHandler(std::function<void()> handler) override
    {
        // Each call adds another connection, so a second handler runs alongside the first rather
        // than replacing it; the view is the context object, so the connection ends when the view
        // is deleted.
        QObject::connect(View, &TDBObjectView::ViewDataRequested, View, std::move(handler));
    }
    void SetPopupMenu(QMenu*) override {}

private:
    TDBObjectView* View;
};

// Carries out the start-task dialog's choice through the main window's own commands; the two file
// kinds open the named task file directly, and None does nothing.
void ActOnStartTaskChoice(TMainForm& window, const TStartTaskChoice& choice)
{
    using TKind = TStartTaskChoice::TKind;
    switch (choice.Kind) {
    case TKind::NewImport:
        window.actImportLobExecute();
        break;
    case TKind::NewExport:
        window.actExportLobExecute();
        break;
    case TKind::OpenImportTask:
        window.actOpenImportTaskExecute();
        break;
    case TKind::OpenExportTask:
        window.actOpenExportTaskExecute();
        break;
    case TKind::ImportTaskFile:
        window.OpenImportTask(choice.FileName);
        break;
    case TKind::ExportTaskFile:
        window.OpenExportTask(choice.FileName);
        break;
    case TKind::None:
        break;
    }
}
}

// The form manager and dialog factory are fetched from the window and used without a null check,
// so the window must have created both before this runs.
void AddMainWindowParts(TMainForm& window, const TMainFormContext& context)
{
    QWidget* parent = &window;
    TDBObjectProvider* db = context.DBObjects;
    TLobObjectProvider* lob = context.LobObjects;
    TSessionManager* sessions = context.SessionManager;

    auto* view = new TDBObjectView(parent);
    view->SetTableDialogAvailable(true);
    window.SetObjectView(std::make_unique<TObjectTree>(view));
    // Import and export from the tree go through the window's commands rather than opening the
    // dialogs directly.
    QObject::connect(view, &TDBObjectView::ImportLobRequested, view,
                     [&window] { RunGuarded([&window] { window.actImportLobExecute(); }); });
    QObject::connect(view, &TDBObjectView::ExportLobRequested, view,
                     [&window] { RunGuarded([&window] { window.actExportLobExecute(); }); });
    // The provider is read from the view when the request arrives, and the view is refreshed
    // afterwards so the tree reflects what the dialog did.
    QObject::connect(view, &TDBObjectView::CreateTableRequested, view, [view, parent] {
        RunGuarded([view, parent] {
            TDBObjectProvider* provider = view->GetDBObjectProvider();
            ExecuteCreateTable(parent, provider);
            view->Refresh();
        });
    });
    // The structure window gets the selected table and schema as they are at the moment of the
    // request.
    QObject::connect(view, &TDBObjectView::ViewTableStructRequested, view, [view, parent] {
        RunGuarded([view, parent] {
            ShowTableStruct(parent, view->GetDBObjectProvider(), view->GetSelectedTable(), view->GetSchema());
        });
    });

    TQuillaryFormManager* forms = window.GetFormManager();
    // Each SQL window is built inside the page widget the form manager supplies and receives the
    // context's database provider.
    forms->SetSqlPageCreator([db](QWidget* page) -> QWidget* { return new TSqlFormPage(db, page); });

    // The job dialogs capture the parent and the context's pointers by value; the merge dialog
    // alone reads schema and table from the tree view each time it opens, while import and export
    // receive them as arguments.
    TJobDialogs jobs;
    jobs.ShowImportForm = [=](const std::string& schema, const std::string& table) {
        ShowLobImportForm(parent, db, lob, sessions, schema, table);
    };
    jobs.ShowExportForm = [=](const std::string& schema, const std::string& table) {
        ShowLobExportForm(parent, db, lob, sessions, schema, table);
    };
    jobs.ShowMergeForm = [=] { ShowLobMergeForm(parent, db, lob, view->GetSchema(), view->GetSelectedTable()); };
    jobs.OpenImportTask = [=](const std::string& file) { ShowLobImportTask(parent, db, lob, sessions, file); };
    jobs.OpenExportTask = [=](const std::string& file) { ShowLobExportTask(parent, db, lob, sessions, file); };
    forms->SetJobDialogs(std::move(jobs));

    TDialogFactory* dialogs = window.GetDialogFactory();
    // The dialog's result goes straight to ActOnStartTaskChoice, so a choice runs as if the
    // matching command had been chosen.
    dialogs->SetStartTaskDialog([&window, sessions] {
        ActOnStartTaskChoice(window, ShowStartTaskDlg(&window, sessions));
    });
    // The check-update dialog is parented to the window; the upgrade notice is shown without a
    // parent.
    dialogs->SetCheckUpdateDialog([parent] { TNotifyUpdateDlg::ShowCheckUpdate(parent); });
    dialogs->SetUpgradeNotify([] { TNotifyUpdateDlg::ShowUpgradeNotify(); });
}
