/*
 * Runs the field editor window: Execute prepares the record's display, runs the modal loop, then
 * writes back and releases the value. ShowRecord and Move both go through ReloadViews. ReloadViews
 * drops the link's kept value, lets the selector choose a tab and binds only the view in front to
 * the link. ShownPage tracks the page on screen, so that PageChanged can hand the page being left
 * to the selector before the new one is bound. The window's Find, Find Next and Replace actions
 * forward to the current view's own actions and are enabled only when that view has them.
 */
#include "ui/fieldeditor/UFieldEditForm.h"

#include "core/UUserServices.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/fieldeditor/UDBViewForm.h"
#include "ui/fieldeditor/UDBViewFormSelector.h"
#include "ui/fieldeditor/UFieldLink.h"

#include <QAction>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <stdexcept>

TFieldEditForm::TFieldEditForm(QWidget* parent) : QDialog(parent)
{
}

void TFieldEditForm::SetDataLink(TFieldLink* link)
{
    DataLink = link;
}

void TFieldEditForm::SetSelector(TDBViewFormSelector* selector)
{
    Selector = selector;
    if (!Selector)
        return;
    Selector->SetPageControl(PageControl);
    Selector->CreateForms();
    // CreateForms switches pages with signals blocked, so PageChanged never ran; ShownPage is
    // taken from the page control here instead.
    ShownPage = PageControl ? PageControl->currentIndex() : -1;
}

void TFieldEditForm::SetPriorAction(QAction* action)
{
    PriorAction = action;
    connect(action, &QAction::triggered, this, [this] { MovePrior(); });
}

void TFieldEditForm::SetNextAction(QAction* action)
{
    NextAction = action;
    connect(action, &QAction::triggered, this, [this] { MoveNext(); });
}

void TFieldEditForm::SetPageControl(QTabWidget* pageControl)
{
    PageControl = pageControl;
    connect(pageControl, &QTabWidget::currentChanged, this, [this](int index) { PageChanged(index); });
}

void TFieldEditForm::SetSearchActions(QAction* find, QAction* findNext, QAction* replace)
{
    SearchActions[0] = find;
    SearchActions[1] = findNext;
    SearchActions[2] = replace;
    for (int i = 0; i < 3; ++i) {
        SearchActions[i]->setEnabled(false);
        // Each action looks up the current view when triggered, so it follows page changes without
        // being connected again; i selects Find, Find Next or Replace.
        connect(SearchActions[i], &QAction::triggered, this, [this, i] {
            TDBViewForm* view = CurrentView();
            if (!view)
                return;
            QAction* viewActions[3] = {view->FindAction(), view->FindNextAction(), view->ReplaceAction()};
            if (viewActions[i])
                viewActions[i]->trigger();
        });
    }
}

TDBViewForm* TFieldEditForm::CurrentView() const
{
    return Selector ? Selector->CurrentForm() : nullptr;
}

void TFieldEditForm::WireSearchActions()
{
    TDBViewForm* view = CurrentView();
    QAction* viewActions[3] = {nullptr, nullptr, nullptr};
    if (view) {
        viewActions[0] = view->FindAction();
        viewActions[1] = view->FindNextAction();
        viewActions[2] = view->ReplaceAction();
    }
    for (int i = 0; i < 3; ++i)
        if (SearchActions[i])
            SearchActions[i]->setEnabled(viewActions[i] != nullptr);
}

void TFieldEditForm::ReloadViews()
{
    // The old view lets go of its content before the kept value is dropped and a new tab is
    // chosen.
    if (TDBViewForm* view = CurrentView())
        view->ClearView();
    if (DataLink)
        DataLink->DropValue();
    if (Selector)
        Selector->ChooseForm();
    // ChooseForm switches pages with signals blocked, so ShownPage must be updated by hand.
    if (PageControl)
        ShownPage = PageControl->currentIndex();
    // Only the view in front is bound here; other tabs get the link when PageChanged shows them.
    if (TDBViewForm* view = CurrentView())
        view->SetDataLink(DataLink);
    WireSearchActions();
    update();
}

void TFieldEditForm::ShowRecord()
{
    TRecordCursor* cursor = DataLink ? DataLink->GetCursor() : nullptr;
    // Count sets the limits that UpdateNavigation applies.
    Count = cursor ? cursor->GetRecordCount() : 0;
    ReloadViews();
    QString caption = QStringLiteral("Column: ") + QString::fromStdString(DataLink ? DataLink->GetFieldName() : "");
    if (DataLink && DataLink->IsReadOnly())
        caption += QStringLiteral("  (ReadOnly)");
    setWindowTitle(caption);
    // Why the rows cannot be written, where the result says.
    if (auto* status = findChild<QStatusBar*>(QStringLiteral("StatusBar1"))) {
        // The cursor is asked for a reason only when the binding is read-only; an empty reason
        // clears the status bar.
        const std::string reason = cursor && DataLink->IsReadOnly() ? cursor->GetReadOnlyReason() : std::string();
        if (reason.empty())
            status->clearMessage();
        else
            status->showMessage(QStringLiteral("Read-only: ") + QString::fromStdString(reason) + QStringLiteral("."));
    }
}

void TFieldEditForm::UpdateNavigation()
{
    TRecordCursor* cursor = DataLink ? DataLink->GetCursor() : nullptr;
    const int row = cursor ? cursor->GetCurrentRow() : -1;
    // Prior needs a row after the first one. Next needs a valid row and, when Count is not
    // negative, a row before the last. For example, with Count 3 and row 2, Prior is enabled and
    // Next is disabled.
    if (PriorAction)
        PriorAction->setEnabled(cursor && row > 0 && Count > 1);
    if (NextAction)
        NextAction->setEnabled(cursor && row >= 0 && (Count < 0 || row < Count - 1));
}

bool TFieldEditForm::AskSaveChanges()
{
    if (!DataLink || !DataLink->IsEditing())
        return true;
    const TMsgButton answer =
        TUserServices::Get().Ask("Save Changes?", mbYes | mbNo, mbYes, TMsgKind::Confirmation, "Save");
    // Any answer but Yes cancels the record's edits and lets the caller go on.
    if (answer != mbYes) {
        DataLink->Cancel();
        return true;
    }
    try {
        DataLink->Post();
    } catch (const std::exception& e) {
        // Nothing unexpected: the message says why, and the edit stays.
        TUserServices::Get().ShowMessage(e.what(), TMsgKind::Error);
        return false;
    }
    return true;
}

void TFieldEditForm::Move(int delta)
{
    TRecordCursor* cursor = DataLink ? DataLink->GetCursor() : nullptr;
    if (!cursor)
        return;
    // The view writes its change into the field first, so the question that follows covers that
    // change.
    if (TDBViewForm* view = CurrentView())
        view->PostIfModified();
    if (!AskSaveChanges())
        return;  // the record stays, edited
    if (TDBViewForm* view = CurrentView())
        view->ClearView();
    // Before the move, the cursor may give back what reading the value held; ReloadViews then
    // reads the new row afresh.
    DataLink->ReleaseValue();
    cursor->MoveTo(cursor->GetCurrentRow() + delta);
    // Count is read again after the move, since UpdateNavigation's limits depend on it.
    Count = cursor->GetRecordCount();
    ReloadViews();
    UpdateNavigation();
}

void TFieldEditForm::MovePrior()
{
    Move(-1);
}

void TFieldEditForm::MoveNext()
{
    Move(1);
}

void TFieldEditForm::PageChanged(int index)
{
    // The page being left is ShownPage, not index. FormAt gives null for a ShownPage of -1, so a
    // first change has no view to post.
    if (Selector && ShownPage != index)
        Selector->BeforePageChange(Selector->FormAt(ShownPage));
    ShownPage = index;
    if (TDBViewForm* view = CurrentView())
        if (DataLink && DataLink->GetCursor())
            view->SetDataLink(DataLink);
    WireSearchActions();
    AnnounceNote();
}

void TFieldEditForm::AnnounceNote()
{
    // After the page's own name is read.
    QTimer::singleShot(NoteDelayMs, this, [this] {
        // By the time the timer fires, the view in front may have changed or the window may have
        // closed; both are checked then.
        if (TDBViewForm* view = CurrentView())
            if (isVisible())
                Announce(this, view->ShownNote());
    });
}

void TFieldEditForm::PrepareShow()
{
    // SetDataLink is virtual, so a derived window's override runs again with the current link
    // before the record is shown.
    SetDataLink(DataLink);
    ShowRecord();
    UpdateNavigation();
    // The window keeps the size the user gave it, within the screen.
    if (QScreen* shown = screen())
        resize(size().boundedTo(shown->availableGeometry().size()));
    AnnounceNote();
}

void TFieldEditForm::FinishClose()
{
    if (TDBViewForm* view = CurrentView())
        view->PostIfModified();
    // The answer is not checked: a refused post leaves the record in the edit state, yet the
    // closing goes on.
    AskSaveChanges();
    if (TDBViewForm* view = CurrentView())
        view->ClearView();
    // Nothing of the value stays once the window is closed, nor its note
    // (the window is shown again for the next value).
    if (DataLink)
        DataLink->ReleaseValue();
    ClearAnnouncement(this);
}

bool TFieldEditForm::Execute()
{
    // Without a cursor, nothing is shown and nothing is read.
    if (!DataLink || !DataLink->GetCursor())
        return false;
    PrepareShow();
    exec();
    FinishClose();
    return true;
}

void TFieldEditForm::LoadCurrent()
{
    if (TDBViewForm* view = CurrentView())
        view->LoadFromFile();
}

void TFieldEditForm::SaveCurrent()
{
    if (TDBViewForm* view = CurrentView())
        view->SaveToFile();
}

void TFieldEditForm::FontCurrent()
{
    if (TDBViewForm* view = CurrentView())
        view->ChangeFont();
}
