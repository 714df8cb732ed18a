#pragma once
// Test doubles of the main-window tests: a database provider with a logon
// whose dialog answers from the test (user services: the shared fake), an
// object tree with a settable selection and SQL pages that
// record their text.
#include "ui/common/FakeUserServices.h"
#include "TestSupport.h"

#include "db/UDBLogon.h"
#include "db/UDBLogonDialog.h"
#include "db/UDBObjectProvider.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteDBLogonOption.h"
#include "platform/sqlite/UDbConnection.h"
#include "ui/tree/UObjectTreeView.h"
#include "ui/sql/USqlPage.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Opens Database (created when missing) when it is not empty; otherwise the
// dialog counts as cancelled.
class TFakeLogonDialog : public TDBLogonDialog {
public:
    void SetSSHConnection(TSSHConnection*) override {}
    void SetDBLogonOption(TDBLogonOption*) override {}
    void SetConnection(TDbConnection* connection) override { Connection = connection; }
    void SetFormUseMode(TFormUseMode) override {}
    void ShowDialog() override
    {
        ++ShowCount;
        if (Database.empty())
            return;
        Connection->SetDatabase(Database);
        TDBLogon::OpenDatabase(*Connection, "", "", true);
    }

    std::string Database;
    int ShowCount = 0;

private:
    TDbConnection* Connection = nullptr;
};

class TFakeDBProvider : public TDBObjectProvider {
public:
    TFakeDBProvider()
        : Logon(std::make_unique<TDBLogon>("SQLite", std::make_unique<TDbConnection>("SQLite"),
                                           std::make_unique<TSqliteDBLogonOption>()))
    {
        auto dialog = std::make_unique<TFakeLogonDialog>();
        Dialog = dialog.get();
        Logon->SetLogonForm(std::move(dialog));
        Dictionary.SetConnection(Logon->GetConnection());
    }
    std::string GetDBType() const override { return "SQLite"; }
    TDBLogon* GetLogon() const override { return Logon.get(); }
    TDBDictionary* GetDictionary() const override { return const_cast<TSqliteDBDictionary*>(&Dictionary); }
    TUniSqlExecutor* GetSqlExecutor() const override { return nullptr; }
    TDbConnection* GetConnection() const override { return Logon->GetConnection(); }

    TFakeLogonDialog* Dialog;

private:
    std::unique_ptr<TDBLogon> Logon;
    TSqliteDBDictionary Dictionary;
};

class TFakeObjectTree : public TObjectTreeView {
public:
    void SetDBObjectFactory(TDBObjectProvider* provider) override { LoadedFrom = provider; }
    void Clear() override { ++ClearCount; }
    std::string GetSelectedObject() const override { return SelectedObject; }
    std::string GetSelectedTable() const override { return SelectedIsView ? std::string() : SelectedObject; }
    std::string GetSchema() const override { return Schema; }
    void SetViewDataHandler(std::function<void()> handler) override { ViewData = std::move(handler); }
    void SetPopupMenu(QMenu* menu) override { PopupMenu = menu; }

    TDBObjectProvider* LoadedFrom = nullptr;
    int ClearCount = 0;
    std::string SelectedObject;
    bool SelectedIsView = false;
    std::string Schema;
    std::function<void()> ViewData;
    QMenu* PopupMenu = nullptr;
};

class TRecordingSqlPage : public QWidget, public TSqlPage {
public:
    explicit TRecordingSqlPage(QWidget* parent) : QWidget(parent) {}
    void SetSqlText(const std::string& text) override { Text = text; }
    void RunSql() override { ++RunCount; }
    bool CanClosePage() override { return CanClose; }

    std::string Text;
    int RunCount = 0;
    bool CanClose = true;
};

// Runs action while the next modal dialog is open: handle gets the dialog
// (none when no dialog opened) and must close it.
inline void WithModalDialog(const std::function<void(QWidget*)>& handle, const std::function<void()>& action)
{
    bool handled = false;
    QTimer::singleShot(0, [&] {
        handled = true;
        handle(QApplication::activeModalWidget());
    });
    action();
    if (!handled) {
        QApplication::processEvents();
    }
}
