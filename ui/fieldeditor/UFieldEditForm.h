#pragma once
// The behaviour of the field editor window: shows the bound field of the
// current record in the selector's views, moves between records, and on
// close writes a view's change into the field and asks whether to keep the
// record's changes ("Save Changes?"). The concrete window supplies the
// controls (prior/next actions, page control, search commands).
//
// No change is dropped silently: moving to another record or closing first
// writes a modified view into the field, and a record in the edit state is
// then posted or cancelled by the user's answer. Opening the window leaves
// the record's pending edits as they are.
#include <QDialog>

class QAction;
class QTabWidget;
class TDBViewForm;
class TDBViewFormSelector;
class TFieldLink;

class TFieldEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TFieldEditForm(QWidget* parent = nullptr);

    virtual void SetDataLink(TFieldLink* link);
    TFieldLink* GetDataLink() const { return DataLink; }
    // Gives the selector the page control and lets it create the views.
    void SetSelector(TDBViewFormSelector* selector);
    TDBViewFormSelector* GetSelector() const { return Selector; }

    // Shows the window modally for the bound field; false at once when no
    // cursor is bound.
    bool Execute();
    // The steps of Execute around the modal loop.
    void PrepareShow();
    void FinishClose();

    void ShowRecord();
    void ReloadViews();
    void UpdateNavigation();
    void WireSearchActions();
    // Posts or cancels a record in the edit state after asking. A post that
    // is refused (the row changed meanwhile, a constraint) is told in a
    // message and keeps the record in the edit state: false then.
    bool AskSaveChanges();
    void MovePrior();
    void MoveNext();
    int RecordCount() const { return Count; }
    TDBViewForm* CurrentView() const;

    // Commands on the current view.
    void LoadCurrent();
    void SaveCurrent();
    void FontCurrent();

protected:
    void SetPriorAction(QAction* action);
    void SetNextAction(QAction* action);
    void SetPageControl(QTabWidget* pageControl);
    // The window's Find, Find Next and Replace commands (tool buttons show
    // the same actions).
    void SetSearchActions(QAction* find, QAction* findNext, QAction* replace);

private:
    void Move(int delta);
    void PageChanged(int index);
    // Tells a screen reader the note of the view in front, if it shows one.
    void AnnounceNote();
    static constexpr int NoteDelayMs = 500;

    QAction* SearchActions[3] = {nullptr, nullptr, nullptr};
    int Count = 0;
    TFieldLink* DataLink = nullptr;
    QAction* PriorAction = nullptr;
    QAction* NextAction = nullptr;
    QTabWidget* PageControl = nullptr;
    TDBViewFormSelector* Selector = nullptr;
    int ShownPage = -1;
};
