#pragma once
// Puts the views of an editor window on the tabs of its page control and
// chooses the tab for the current value.
//
// Forms holds one entry per tab in tab order (entry i belongs to page i);
// a view whose creation failed leaves a hidden tab and an empty entry.
// Changing the active page from here does not count as the user changing
// tabs (the page control's signals are blocked meanwhile).
#include "ui/fieldeditor/UDBViewForm.h"

#include <QString>

#include <functional>
#include <vector>

class QTabWidget;
class TFieldLink;

// Tab image indexes.
enum TViewImage : int { viMemo = 0, viRich = 1, viXml = 2, viHtml = 3, viImage = 4, viHex = 5, viJson = 8 };

class TDBViewFormSelector {
public:
    virtual ~TDBViewFormSelector() = default;

    void SetPageControl(QTabWidget* pageControl) { PageControl = pageControl; }
    QTabWidget* GetPageControl() const { return PageControl; }
    void SetDataLink(TFieldLink* link) { DataLink = link; }

    virtual int DefaultFormIndex() const = 0;
    // Adds the views; ends with page 0 active.
    virtual void CreateForms() = 0;
    // Makes the tab for the current value active.
    virtual void ChooseForm() = 0;
    // Called with the view being left before another tab shows.
    virtual void BeforePageChange(TDBViewForm* leaving);

    int FormCount() const { return static_cast<int>(Forms.size()); }
    TDBViewForm* FormAt(int index) const;
    QString CaptionAt(int index) const;
    TDBViewForm* CurrentForm() const;
    // The first entry that is a T (or derived); -1 when none.
    template <typename T>
    int IndexOfFormClass() const
    {
        for (int i = 0; i < FormCount(); ++i)
            if (dynamic_cast<T*>(Forms[static_cast<size_t>(i)].second))
                return i;
        return -1;
    }
    template <typename T>
    T* FindForm() const
    {
        const int index = IndexOfFormClass<T>();
        return index < 0 ? nullptr : static_cast<T*>(FormAt(index));
    }
    // Makes the page active without the page-change handling.
    void SetActivePage(int index);

    using TFormFactory = std::function<TDBViewForm*(QWidget* sheet)>;
    void AddForm(int imageIndex, const TFormFactory& create);

protected:
    QTabWidget* PageControl = nullptr;
    std::vector<std::pair<QString, TDBViewForm*>> Forms;
    TFieldLink* DataLink = nullptr;
};

// Text cells: the memo only.
class TStringDBViewFormSelector : public TDBViewFormSelector {
public:
    int DefaultFormIndex() const override { return 0; }
    void CreateForms() override;
    void ChooseForm() override {}
};

// Byte cells: the byte hex view only.
class TBinaryDBViewFormSelector : public TDBViewFormSelector {
public:
    int DefaultFormIndex() const override { return 0; }
    void CreateForms() override;
    void ChooseForm() override {}
};

// Large objects: memo, rich, XML, HTML, JSON, image and hex, chosen by the
// field's kind and the value (UViewChoice.h).
class TBlobDBViewFormSelector : public TDBViewFormSelector {
public:
    int DefaultFormIndex() const override;
    void CreateForms() override;
    void ChooseForm() override;
    void BeforePageChange(TDBViewForm* leaving) override;
};
