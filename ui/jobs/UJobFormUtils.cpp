/*
 * Holds the helpers shared by the job dialogs. These are rule checks that report the first
 * failure, and combo fills that emit no change signals. There is a path edit whose browse button
 * opens a chooser from the user services. There is a radio-button group whose button ids are the
 * item indexes. There is also the close question, which may save a task session.
 */
#include "ui/jobs/UJobFormUtils.h"

#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "transfer/USessionManager.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

#include <exception>

bool CheckFormRules(std::initializer_list<TFormRule> rules)
{
    // Rules are checked in the order given and the loop stops at the first that fails, so one
    // check shows at most one message.
    for (const TFormRule& rule : rules) {
        if (!rule.Fails)
            continue;
        TUserServices::Get().ShowMessage(rule.Message);
        TrySetFocus(rule.Focus);
        return false;
    }
    return true;
}

void FillCombo(QComboBox* combo, const TStringList& items, bool selectFirst)
{
    // Without the blocker, clear and addItem would emit index changes and run handlers tied to the
    // combo in the middle of the fill.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const std::string& item : items)
        combo->addItem(ToQ(item));
    // Index -1 means no item; an empty list gets -1 even with selectFirst.
    combo->setCurrentIndex(selectFirst && combo->count() > 0 ? 0 : -1);
    // When no item is current, any leftover typed text is cleared as well.
    if (!combo->isEditable() || combo->currentIndex() < 0)
        combo->setEditText(QString());
}

std::string ComboText(const QComboBox* combo)
{
    return FromQ(combo->currentText());
}

TPathEdit::TPathEdit(const QString& name, TKind kind, QWidget* parent) : QWidget(parent), Kind(kind)
{
    setObjectName(name + QStringLiteral("Panel"));
    edtPath = new QLineEdit(this);
    edtPath->setObjectName(name);
    btnBrowse = new QToolButton(this);
    btnBrowse->setObjectName(name + QStringLiteral("Browse"));
    btnBrowse->setText(QStringLiteral("..."));
    btnBrowse->setAccessibleName(QStringLiteral("Browse"));
    setFocusProxy(edtPath);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edtPath, 1);
    layout->addWidget(btnBrowse);
    // Browse runs under RunGuarded, so an exception from a chooser goes to the application's
    // exception handling and does not escape the slot.
    connect(btnBrowse, &QToolButton::clicked, this, [this] { RunGuarded([this] { Browse(); }); });
}

std::string TPathEdit::Text() const
{
    return FromQ(edtPath->text());
}

void TPathEdit::SetText(const std::string& text)
{
    edtPath->setText(ToQ(text));
}

void TPathEdit::SetFilter(const std::string& filter, const std::string& defaultExt)
{
    Filter = filter;
    DefaultExt = defaultExt;
}

void TPathEdit::Browse()
{
    std::string path = Text();
    // For the file kinds, a bare file name gets the initial folder put in front, as does an empty
    // edit for every kind: folder /data and text out.csv give /data/out.csv.
    if (path.empty() || (Kind != TKind::Folder && QFileInfo(ToQ(path)).fileName() == ToQ(path)))
        if (!InitialFolder.empty())
            path = InitialFolder + (path.empty() ? std::string() : "/" + path);
    TUserServices& services = TUserServices::Get();
    bool chosen = false;
    switch (Kind) {
    case TKind::Folder:
        chosen = services.ChooseFolder("Select a folder", path);
        break;
    case TKind::OpenFile:
        chosen = services.ChooseOpenFile("Open", Filter, path);
        break;
    case TKind::SaveFile:
        chosen = services.ChooseSaveFile("Save As", Filter, DefaultExt, path);
        break;
    }
    // The edit is written only when the chooser reports a choice; a cancelled dialog leaves it as
    // it was.
    if (chosen)
        SetText(path);
}

TRadioGroup::TRadioGroup(const QString& name, const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(name + QStringLiteral("Box"));
    Group = new QButtonGroup(this);
    Group->setExclusive(true);
    auto* grid = new QGridLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], box);
        button->setObjectName(name + QStringLiteral("Item") + QString::number(i));
        // Each button's id is its item index, so checkedId and button(index) speak in item
        // indexes; checkedId gives -1 when none is checked.
        Group->addButton(button, i);
        // Items fill the rows left to right: with 2 columns, item 3 goes to row 1, column 1.
        grid->addWidget(button, i / columns, i % columns);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    // Only the newly checked button emits; the toggle of the button being unchecked is dropped.
    connect(Group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            Q_EMIT ItemChecked(id);
    });
}

QWidget* TRadioGroup::CaptionBox() const
{
    return findChild<QGroupBox*>();
}

QWidget* TRadioGroup::ItemButton(int index) const
{
    return Group->button(index);
}

int TRadioGroup::ItemIndex() const
{
    return Group->checkedId();
}

void TRadioGroup::SetItemIndex(int index)
{
    // Blocking the group silences idToggled, and that is what keeps ItemChecked from firing here.
    const QSignalBlocker quiet(Group);
    if (QAbstractButton* button = Group->button(index)) {
        button->setChecked(true);
        return;
    }
    // An index outside the items leaves none chosen.
    if (QAbstractButton* checked = Group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked, so exclusivity is
        // lifted around the uncheck.
        Group->setExclusive(false);
        checked->setChecked(false);
        Group->setExclusive(true);
    }
}

QString TRadioGroup::ItemText(int index) const
{
    QAbstractButton* button = Group->button(index);
    return button ? button->text() : QString();
}

int TRadioGroup::Count() const
{
    return static_cast<int>(Group->buttons().size());
}

bool ConfirmTaskClose(TSessionManager* manager, TTaskSession& session)
{
    if (!manager)
        return true;
    // Save falls through to the save call, and its result decides whether the dialog may close.
    switch (manager->ConfirmSaveChanges(session)) {
    case TSaveAnswer::DontSave:
        return true;
    case TSaveAnswer::Cancel:
        return false;
    case TSaveAnswer::Save:
        break;
    }
    return manager->SaveChangedSession(session);
}
