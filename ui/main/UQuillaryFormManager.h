#pragma once
// The program's form manager: SQL windows as pages, and the modal job
// dialogs and log window. The job dialogs are handed in as TJobDialogs by
// whoever builds them; an entry without a handler does nothing.
#include "ui/main/UMDIFormManager.h"
#include "ui/sql/USqlPage.h"

#include <QString>

#include <functional>
#include <string>

struct TJobDialogs {
    // Import and export dialogs for a schema and table (the table may be
    // empty), each shown modally and freed.
    std::function<void(const std::string& schema, const std::string& table)> ShowImportForm;
    std::function<void(const std::string& schema, const std::string& table)> ShowExportForm;
    std::function<void()> ShowMergeForm;
    // The import or export dialog loaded from a task file.
    std::function<void(const std::string& fileName)> OpenImportTask;
    std::function<void(const std::string& fileName)> OpenExportTask;
};

class TQuillaryFormManager : public TMDIFormManager {
public:
    TQuillaryFormManager(QWidget* owner, QTabWidget* pageControl);

    // A new page with the window that create builds in it; none when that
    // failed (the user was told). Callers show the window afterwards.
    QWidget* OpenForm(const std::function<QWidget*(QWidget* page)>& create, const QString& caption);
    // A new SQL window page; none when it could not be opened.
    TSqlPage* OpenSqlForm(const QString& caption);
    // How SQL windows are built; a plain text page until one is set.
    void SetSqlPageCreator(TSqlPageCreator creator) { SqlPageCreator = std::move(creator); }

    void OpenFile(const std::string& fileName) override;

    void SetJobDialogs(TJobDialogs dialogs) { JobDialogs = std::move(dialogs); }
    void ShowImportForm(const std::string& schema, const std::string& table);
    void ShowExportForm(const std::string& schema, const std::string& table);
    void ShowMergeForm();
    void OpenImportTask(const std::string& fileName);
    void OpenExportTask(const std::string& fileName);
    // The modal "Log" window with the in-memory debug log.
    void ShowLog();

private:
    TSqlPageCreator SqlPageCreator;
    TJobDialogs JobDialogs;
};
