#pragma once
// Hosts child windows as pages of a tab widget. Each page gets an object
// name unique for the pager's life ("TabSheet" + a running number), and
// the tab pop-up offers "Close" and "Rename".
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;
class TTabRenameDlg;

class TMDIPager : public QObject {
    Q_OBJECT
public:
    // Creates the pop-up menu (owned by the owner window) on the tab bar of
    // the page control, and the rename dialog.
    TMDIPager(QWidget* owner, QTabWidget* pageControl);
    ~TMDIPager() override;

    // Appends a page captioned caption, creates the child window in it
    // (create gets the page as parent), fills the page with it, shows it,
    // brings the page to the front and gives it the keyboard focus. Any exception on the way shows the
    // "System Error" message, removes the page again and gives none.
    QWidget* AddForm(const std::function<QWidget*(QWidget* page)>& create, const QString& caption);
    void SetActivePage(int index);
    int PageCount() const;
    // The child window of the page; none for an index out of range.
    QWidget* FormAt(int index) const;
    // Whether every page's window agrees to close (a window with unposted
    // edits asks the user); stops at the first that refuses.
    bool CanCloseAll() const;
    // Frees every page with its window, the last page first.
    void CloseAll();
    // Frees one page with its window after asking the window; false when it
    // refused or the index is out of range.
    bool ClosePage(int index);

    // The tab pop-up: remembers the tab under pos (tab-bar coordinates; -1
    // when none) and makes it current. Close and Rename act on that tab.
    void TabContextPopup(const QPoint& pos);
    void CloseClick();
    void RenameClick();
    int GetPopupIndex() const { return PopupIndex; }
    QMenu* GetPopupMenu() const { return PopupMenu; }
    TTabRenameDlg* GetRenameDlg() const { return RenameDlg.get(); }

private:
    QWidget* Owner;
    QTabWidget* PageControl;
    QMenu* PopupMenu;
    QAction* CloseItem;
    QAction* RenameItem;
    std::unique_ptr<TTabRenameDlg> RenameDlg;
    int PopupIndex = 0;
    int NextPageNumber = 0;
};
