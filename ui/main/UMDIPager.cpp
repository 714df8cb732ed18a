/*
 * Hosts each child window on a page of the tab widget and closes pages on request. AddForm builds
 * the page, lets the caller create the window in it and cleans up when that fails. ClosePage and
 * CanCloseAll ask windows that implement TChildPage before closing, while CloseAll frees pages
 * without asking. The tab bar's context menu records the tab under the cursor in PopupIndex, and
 * the Close and Rename entries then act on that tab.
 */
#include "ui/main/UMDIPager.h"

#include "core/ULog.h"
#include "core/ULongWork.h"
#include "core/ULogger.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "ui/main/UChildPage.h"
#include "ui/common/UCommandGuard.h"
#include "ui/common/UHelpSettings.h"
#include "ui/main/UTabRenameDlg.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

TMDIPager::TMDIPager(QWidget* owner, QTabWidget* pageControl)
    : Owner(owner), PageControl(pageControl)
{
    // Owned by the owner window through Qt parenting, unlike the rename dialog, which the pager
    // owns.
    PopupMenu = new QMenu(owner);
    PopupMenu->setObjectName(QStringLiteral("pmPages"));
    CloseItem = PopupMenu->addAction(QStringLiteral("Close"));
    CloseItem->setObjectName(QStringLiteral("CloseItem"));
    RenameItem = PopupMenu->addAction(QStringLiteral("Rename"));
    RenameItem->setObjectName(QStringLiteral("RenameItem"));
    connect(CloseItem, &QAction::triggered, this, [this] { RunGuarded([this] { CloseClick(); }); });
    connect(RenameItem, &QAction::triggered, this, [this] { RunGuarded([this] { RenameClick(); }); });

    QTabBar* tabBar = PageControl->tabBar();
    tabBar->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tab is recorded and made current before the menu pops up, so Close and Rename see it.
    connect(tabBar, &QWidget::customContextMenuRequested, this, [this, tabBar](const QPoint& pos) {
        TabContextPopup(pos);
        PopupMenu->popup(tabBar->mapToGlobal(pos));
    });
    RenameDlg = std::make_unique<TTabRenameDlg>();
}

TMDIPager::~TMDIPager() = default;

QWidget* TMDIPager::AddForm(const std::function<QWidget*(QWidget* page)>& create, const QString& caption)
{
    QWidget* page = nullptr;
    try {
        page = new QWidget;
        // The number rises on every call, failed ones included, so no two pages of this pager
        // share a name.
        page->setObjectName(QStringLiteral("TabSheet") + QString::number(NextPageNumber++));
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        // The tab is added before the window is created, so create receives a page that is already
        // in the tab widget.
        const int index = PageControl->addTab(page, caption);
        QWidget* form = create(page);
        if (!form)
            throw std::runtime_error("no window was created");
        layout->addWidget(form);
        form->show();
        PageControl->setCurrentIndex(index);
        // The keys go on in the window just opened.
        form->setFocus(Qt::OtherFocusReason);
        return form;
    } catch (const std::exception& e) {
        TLog::Global()->Error(std::string("Form create error: ") + e.what());
    } catch (...) {
        TLog::Global()->Error("Form create error: unknown exception");
    }
    // A page whose window could not be built does not stay behind empty.
    if (page) {
        const int index = PageControl->indexOf(page);
        if (index >= 0)
            PageControl->removeTab(index);
        // Deleting the page also deletes any child window already created in it.
        delete page;
    }
    const std::string mailbox = GetSupportEmailAddress();
    TUserServices::Get().ShowMessage(
        mailbox.empty() ? "Form create error!" : "Form create error, please send mail to " + mailbox + "!",
        TMsgKind::Error, "System Error");
    return nullptr;
}

void TMDIPager::SetActivePage(int index)
{
    PageControl->setCurrentIndex(index);
}

int TMDIPager::PageCount() const
{
    return PageControl->count();
}

QWidget* TMDIPager::FormAt(int index) const
{
    QWidget* page = PageControl->widget(index);
    if (!page || !page->layout() || page->layout()->count() == 0)
        return nullptr;
    // The window is the first item of the page's layout, where AddForm put it.
    return page->layout()->itemAt(0)->widget();
}

bool TMDIPager::CanCloseAll() const
{
    for (int i = 0; i < PageCount(); ++i) {
        if (auto* child = dynamic_cast<TChildPage*>(FormAt(i)); child && !child->CanClosePage()) {
            // The refusing page is brought to the front so the user sees which window kept the
            // close from happening.
            PageControl->setCurrentIndex(i);
            return false;
        }
    }
    return true;
}

void TMDIPager::CloseAll()
{
    // Runs backwards, so removing a tab never shifts the indexes still to be visited.
    for (int i = PageCount() - 1; i >= 0; --i) {
        QWidget* page = PageControl->widget(i);
        PageControl->removeTab(i);
        delete page;
    }
}

bool TMDIPager::ClosePage(int index)
{
    QWidget* page = PageControl->widget(index);
    if (!page)
        return false;
    // A statement running on the connection (in this page or another) ends
    // first; the page closes once it has returned.
    const QPointer<QWidget> target(page);
    // When a statement runs, the close is queued and this call returns false. The QPointer skips
    // the retry if the page is gone by then, and the page's index is looked up again because it
    // may have moved.
    if (TLongWork::DeferUntilDone([this, target] {
            if (target)
                ClosePage(PageControl->indexOf(target));
        }))
        return false;
    if (auto* child = dynamic_cast<TChildPage*>(FormAt(index)); child && !child->CanClosePage())
        return false;
    PageControl->removeTab(PageControl->indexOf(page));
    delete page;
    return true;
}

void TMDIPager::TabContextPopup(const QPoint& pos)
{
    PopupIndex = PageControl->tabBar()->tabAt(pos);
    if (PopupIndex >= 0)
        PageControl->setCurrentIndex(PopupIndex);
}

void TMDIPager::CloseClick()
{
    if (PopupIndex >= 0)
        ClosePage(PopupIndex);
}

void TMDIPager::RenameClick()
{
    // PopupIndex may be -1, or may point past the end if pages closed after the menu opened.
    if (PopupIndex < 0 || PopupIndex >= PageCount())
        return;
    RenameDlg->Execute(PageControl->tabText(PopupIndex));
    const QString newName = RenameDlg->NewName();
    // A cancelled dialog or a blank name keeps the old caption.
    if (RenameDlg->Accepted() && !newName.trimmed().isEmpty())
        PageControl->setTabText(PopupIndex, newName);
}
