#pragma once
// A form manager whose windows are pages of a tab widget (TMDIPager).
#include "ui/main/UFormManager.h"

#include <memory>

class QTabWidget;
class QWidget;
class TMDIPager;

class TMDIFormManager : public TFormManager {
public:
    TMDIFormManager(QWidget* owner, QTabWidget* pageControl);
    ~TMDIFormManager() override;

    void ActivateForm(int index) override;
    int FormCount() override;
    void CloseAll() override;
    // Whether every page's window agrees to close (see TMDIPager).
    bool CanCloseAll() const;

    TMDIPager* GetPager() const { return Pager.get(); }

protected:
    QWidget* Owner;
    std::unique_ptr<TMDIPager> Pager;
};
