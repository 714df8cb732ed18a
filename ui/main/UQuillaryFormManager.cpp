/*
 * Opens SQL windows as pages through the pager inherited from TMDIFormManager, and passes
 * job-dialog and task-file requests on to the handlers set with SetJobDialogs. SQL windows come
 * from the creator set with SetSqlPageCreator, or a TPlainSqlPage when none is set, and each must
 * also be a TSqlPage. Task files are told apart by extension alone.
 */
#include "ui/main/UQuillaryFormManager.h"

#include "ui/main/ULogViewerForm.h"
#include "ui/main/UMDIPager.h"
#include "ui/sql/UPlainSqlPage.h"

#include <QWidget>

#include <stdexcept>

TQuillaryFormManager::TQuillaryFormManager(QWidget* owner, QTabWidget* pageControl)
    : TMDIFormManager(owner, pageControl)
{
}

QWidget* TQuillaryFormManager::OpenForm(const std::function<QWidget*(QWidget* page)>& create,
                                        const QString& caption)
{
    return Pager->AddForm(create, caption);
}

TSqlPage* TQuillaryFormManager::OpenSqlForm(const QString& caption)
{
    QWidget* form = OpenForm(
        [this](QWidget* page) -> QWidget* {
            // A window that is not a TSqlPage is deleted here and turned into an exception, so
            // OpenSqlForm never hands back a page whose SQL text is out of reach; a null window
            // passes through unchanged.
            QWidget* window = SqlPageCreator ? SqlPageCreator(page) : new TPlainSqlPage(page);
            if (window && !dynamic_cast<TSqlPage*>(window)) {
                delete window;
                throw std::runtime_error("the SQL window does not offer its SQL text");
            }
            return window;
        },
        caption);
    // The cast gives null when the pager returned no form.
    return dynamic_cast<TSqlPage*>(form);
}

void TQuillaryFormManager::OpenFile(const std::string& fileName)
{
    // The extension is everything from the last dot, dot included and case kept: "x.ilt" gives
    // ".ilt", "x.ILT" opens nothing, and "job.v1/task" gives ".v1/task"; any other extension is
    // silently ignored.
    const size_t dot = fileName.find_last_of('.');
    const std::string ext = dot == std::string::npos ? std::string() : fileName.substr(dot);
    if (ext == ".ilt")
        OpenImportTask(fileName);
    else if (ext == ".elt")
        OpenExportTask(fileName);
}

// These forward only when a handler was set, so before SetJobDialogs they do nothing.
void TQuillaryFormManager::ShowImportForm(const std::string& schema, const std::string& table)
{
    if (JobDialogs.ShowImportForm)
        JobDialogs.ShowImportForm(schema, table);
}

void TQuillaryFormManager::ShowExportForm(const std::string& schema, const std::string& table)
{
    if (JobDialogs.ShowExportForm)
        JobDialogs.ShowExportForm(schema, table);
}

void TQuillaryFormManager::ShowMergeForm()
{
    if (JobDialogs.ShowMergeForm)
        JobDialogs.ShowMergeForm();
}

void TQuillaryFormManager::OpenImportTask(const std::string& fileName)
{
    if (JobDialogs.OpenImportTask)
        JobDialogs.OpenImportTask(fileName);
}

void TQuillaryFormManager::OpenExportTask(const std::string& fileName)
{
    if (JobDialogs.OpenExportTask)
        JobDialogs.OpenExportTask(fileName);
}

void TQuillaryFormManager::ShowLog()
{
    // The log is loaded before exec so it is visible when the window opens; exec blocks until the
    // window is closed.
    TLogViewerForm form(Owner);
    form.LoadLog();
    form.exec();
}
