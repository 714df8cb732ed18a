#pragma once
// Pieces shared by the job dialogs (import, export, merge): command slots
// that hand their exceptions to the application's exception handling, the
// checks before a run, the modal opening, a file or folder edit with a
// browse button, combo-box fills and the texts between the controls and the
// UTF-8 settings.
#include "core/UStringUtils.h"
#include "ui/common/UCommandGuard.h"
#include "ui/common/UControlUtils.h"

#include <QWidget>

#include <functional>
#include <initializer_list>
#include <string>

class QComboBox;
class QLineEdit;
class QToolButton;
class TSessionManager;
class TTaskSession;


// The save question when a job dialog closes with a changed task (Save,
// Don't Save, Cancel); true when the dialog may close. A cancelled or failed
// save keeps it open with its changes. Without a session manager: true.
bool ConfirmTaskClose(TSessionManager* manager, TTaskSession& session);

// A rule checked before a job runs: when Fails, Message is shown and Focus
// takes the focus.
struct TFormRule {
    bool Fails;
    const char* Message;
    QWidget* Focus;
};
// Reports the first failing rule; true when none fails.
bool CheckFormRules(std::initializer_list<TFormRule> rules);

// Opens a job dialog modally and frees it when it closes. create makes it
// (a failure is reported and nothing opens); then its table lists are
// loaded and open(dialog) runs, each failure reported while the dialog still
// opens.
template <class TCreate, class TOpen>
void ExecJobForm(TCreate create, TOpen open)
{
    decltype(create()) form;
    RunGuarded([&] { form = create(); });
    if (!form)
        return;
    RunGuarded([&] { form->InitTables(); });
    RunGuarded([&] { open(*form); });
    form->exec();
}

// Replaces the items of the combo box; the text becomes empty (nothing
// selected) unless selectFirst and there are items.
void FillCombo(QComboBox* combo, const TStringList& items, bool selectFirst);
// The combo box's current text as UTF-8.
std::string ComboText(const QComboBox* combo);

// A one-line edit with a browse button. The edit carries the object name
// given (the control's name), so its text is found and set by that name.
class TPathEdit : public QWidget {
    Q_OBJECT
public:
    enum class TKind { Folder, OpenFile, SaveFile };
    TPathEdit(const QString& name, TKind kind, QWidget* parent);

    std::string Text() const;
    void SetText(const std::string& text);
    QLineEdit* Edit() const { return edtPath; }
    QToolButton* BrowseButton() const { return btnBrowse; }

    void SetFilter(const std::string& filter, const std::string& defaultExt);
    // The folder the browse dialog starts in when the edit is empty.
    void SetInitialFolder(const std::string& folder) { InitialFolder = folder; }

private:
    void Browse();

    TKind Kind;
    QLineEdit* edtPath;
    QToolButton* btnBrowse;
    std::string Filter;
    std::string DefaultExt;
    std::string InitialFolder;
};

class QButtonGroup;

// A titled group of radio buttons with an item index (-1: none chosen), laid
// out in the given number of columns. The buttons are named
// objectName + "Item" + index.
class TRadioGroup : public QWidget {
    Q_OBJECT
public:
    TRadioGroup(const QString& name, const QString& caption, const QStringList& items, int columns,
                QWidget* parent);

    int ItemIndex() const;
    // Checks the item without emitting ItemChecked: the caller sets what
    // follows from the choice itself.
    void SetItemIndex(int index);
    QString ItemText(int index) const;
    int Count() const;
    // The box that shows the caption, and the radio button of an item.
    QWidget* CaptionBox() const;
    QWidget* ItemButton(int index) const;

Q_SIGNALS:
    // The user chose an item, however (a click, the keyboard, an
    // accessibility action).
    void ItemChecked(int index);

private:
    QButtonGroup* Group;
};

