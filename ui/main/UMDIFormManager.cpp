/*
 * Forwards activating, counting and closing pages to the TMDIPager it owns, which is created for
 * the owner window and the tab widget and freed with the manager.
 */
#include "ui/main/UMDIFormManager.h"

#include "ui/main/UMDIPager.h"

TMDIFormManager::TMDIFormManager(QWidget* owner, QTabWidget* pageControl)
    : Owner(owner), Pager(std::make_unique<TMDIPager>(owner, pageControl))
{
}

TMDIFormManager::~TMDIFormManager() = default;

void TMDIFormManager::ActivateForm(int index)
{
    Pager->SetActivePage(index);
}

int TMDIFormManager::FormCount()
{
    return Pager->PageCount();
}

void TMDIFormManager::CloseAll()
{
    Pager->CloseAll();
}

bool TMDIFormManager::CanCloseAll() const
{
    return Pager->CanCloseAll();
}
