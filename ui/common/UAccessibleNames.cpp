#include "ui/common/UAccessibleNames.h"

#include "ui/common/UAccessiblePassword.h"
#include "ui/common/ULinkLabel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

namespace {

// Dynamic properties: the label a control took its name from, the caption
// of a combo box, the pop-up menu of a widget, the selection model of a
// combo box's list that is followed.
constexpr const char* NameLabelProperty = "quillaryNameLabel";
constexpr const char* CaptionProperty = "quillaryAccessibleCaption";
constexpr const char* PopupProperty = "quillaryAccessiblePopup";
constexpr const char* FollowedSelectionProperty = "quillaryFollowedSelection";
constexpr const char* TellsItemsProperty = "quillaryTellsItems";
constexpr const char* AnnouncementName = "quillaryAnnouncement";
// How long an announcement stays in the window's tree.
constexpr int AnnouncementShownMs = 15000;
// How long an announcement waits for a focus that moves with it.
constexpr int AfterFocusMs = 300;

QObject* ObjectProperty(const QObject* object, const char* name)
{
    return object->property(name).value<QObject*>();
}

// Names target in the property of object; the property is cleared when the
// target goes, so that it never names an object that is gone.
void SetObjectProperty(QObject* object, const char* name, QObject* target)
{
    object->setProperty(name, QVariant::fromValue<QObject*>(target));
    QObject::connect(target, &QObject::destroyed, object, [object, name, target] {
        if (ObjectProperty(object, name) == target)
            object->setProperty(name, QVariant());
    });
}

void TakeNameFrom(QLabel* label, QWidget* control)
{
    control->setAccessibleName(LabelCaptionAsName(label->text()));
    control->setProperty(NameLabelProperty, QVariant::fromValue<QObject*>(label));
}

// The row of the combo box's list that is selected, or -1.
int SelectedRow(QComboBox* combo)
{
    const QModelIndexList selected = combo->view()->selectionModel()->selectedIndexes();
    for (const QModelIndex& index : selected)
        if (index.parent() == combo->rootModelIndex())
            return index.row();
    return -1;
}

// True while the list's selection is set to the current item: that is no
// choice.
bool SelectingCurrent = false;

// Selects the current item in the closed list (the dialogs fill combo boxes
// with their signals blocked, so a change is not always heard).
void SelectCurrentInList(QComboBox* combo)
{
    QItemSelectionModel* selection = combo->view()->selectionModel();
    if (!selection || combo->view()->isVisible())
        return;
    const QScopedValueRollback<bool> selecting(SelectingCurrent, true);
    const QModelIndex current =
        combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
    if (!current.isValid())
        selection->clearSelection();
    else if (SelectedRow(combo) != current.row())
        selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// While the list is closed, its selection is the current item: selecting an
// item through the bridge chooses it as a click in the open list does, and a
// new current item is selected in the list. Called when a reader asks for the
// list, never while the combo box's interface is made (Qt asks for it in the
// middle of the combo box's own changes).
void FollowListSelection(QComboBox* combo)
{
    QItemSelectionModel* selection = combo->view()->selectionModel();
    if (!selection || ObjectProperty(combo, FollowedSelectionProperty) == selection) {
        SelectCurrentInList(combo);
        return;
    }
    combo->setProperty(FollowedSelectionProperty, QVariant::fromValue<QObject*>(selection));
    // Only an item newly selected chooses: rows removed from the list change
    // the selection too.
    QObject::connect(selection, &QItemSelectionModel::selectionChanged, combo,
                     [combo, selection](const QItemSelection& selected) {
        if (SelectingCurrent || selected.isEmpty() || combo->view()->isVisible() ||
            combo->view()->selectionModel() != selection)
            return;
        const QModelIndex chosen = selected.indexes().first();
        const int row = chosen.parent() == combo->rootModelIndex() ? chosen.row() : -1;
        if (row < 0 || row == combo->currentIndex())
            return;
        combo->setCurrentIndex(row);
        Q_EMIT combo->activated(row);
        Q_EMIT combo->textActivated(combo->itemText(row));
    });
    QObject::connect(combo, &QComboBox::currentIndexChanged, selection, [combo] { SelectCurrentInList(combo); });
    SelectCurrentInList(combo);
}

// One item of a combo box's closed list, for a reader told of the item
// that became current: Orca reads a new value of a combo box only through
// the selection interface, which this platform's bridge lacks, and passes
// over the combo box's own name and value changes; an item that takes the
// focus it does read.
class TAccessibleComboItem : public QAccessibleInterface {
public:
    TAccessibleComboItem(QComboBox* combo, int row) : Combo(combo), Row(row) {}

    bool isValid() const override { return Combo && Row < Combo->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return Combo ? Combo->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    bool IsItemOf(const QComboBox* combo, int row) const { return Combo == combo && Row == row; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(Combo.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? Combo->itemText(Row) : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        return Combo ? QRect(Combo->mapToGlobal(QPoint(0, 0)), Combo->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State result;
        result.focusable = true;
        result.selectable = true;
        if (!isValid()) {
            result.invisible = true;
            return result;
        }
        const bool current = Combo->currentIndex() == Row;
        result.selected = current;
        result.focused = current && Combo->hasFocus();
        return result;
    }

private:
    QPointer<QComboBox> Combo;
    int Row;
};

// The item interfaces of each combo box, made when first told of.
QHash<QObject*, QHash<int, QAccessible::Id>> ComboItems;

QAccessibleInterface* ComboItem(QComboBox* combo, int row)
{
    auto found = ComboItems.find(combo);
    if (found == ComboItems.end()) {
        found = ComboItems.insert(combo, {});
        QObject::connect(combo, &QObject::destroyed, [combo] {
            for (QAccessible::Id id : ComboItems.value(combo))
                QAccessible::deleteAccessibleInterface(id);
            ComboItems.remove(combo);
        });
    }
    if (!found->contains(row))
        found->insert(row, QAccessible::registerAccessibleInterface(new TAccessibleComboItem(combo, row)));
    return QAccessible::accessibleInterface(found->value(row));
}

// A new current item chosen with the keys while the list is closed is told
// as the focus moving to that item (the focus stays in the combo box).
void TellNewCurrentItem(QComboBox* combo, int row)
{
    if (row < 0 || !combo->hasFocus() || combo->view()->isVisible() || combo->isEditable() ||
        !QAccessible::isActive())
        return;
    QAccessibleEvent event(ComboItem(combo, row), QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

class TAccessibleComboBox : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TAccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox)
    {
        if (!combo->property(TellsItemsProperty).toBool()) {
            combo->setProperty(TellsItemsProperty, true);
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [combo](int row) { TellNewCurrentItem(combo, row); });
        }
    }

    // The value as the text of a closed combo box that is not editable
    // (an editable one has its edit field): what Orca reads as its value.
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface && !EditField())
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override { return Value().mid(start, end - start); }
    int characterCount() const override { return int(Value().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

    // The list, then the edit field of an editable combo box or the current
    // item of one that is not.
    int childCount() const override { return EditField() || Combo()->currentIndex() >= 0 ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0) {
            FollowListSelection(Combo());
            return QAccessible::queryAccessibleInterface(Combo()->view());
        }
        if (index == 1 && EditField())
            return QAccessible::queryAccessibleInterface(EditField());
        if (index == 1 && Combo()->currentIndex() >= 0)
            return ComboItem(Combo(), Combo()->currentIndex());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == Combo()->view())
            return 0;
        if (EditField() && child->object() == EditField())
            return 1;
        if (auto* item = dynamic_cast<const TAccessibleComboItem*>(child))
            if (!EditField() && item->IsItemOf(Combo(), Combo()->currentIndex()))
                return 1;
        return -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        QLineEdit* edit = EditField();
        if (edit && QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y))
            return child(1);
        return nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            QString name = Value();
            if (name.isEmpty())
                name = Combo()->accessibleName();
            if (name.isEmpty())
                if (const QLabel* label = BuddyLabels().value(0))
                    name = LabelCaptionAsName(label->text());
            return name;
        }
        case QAccessible::Value:
            return Value();
        case QAccessible::Description: {
            const QString description = QAccessibleWidget::text(t);
            return description.isEmpty() ? Combo()->accessibleName() : description;
        }
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto result = QAccessibleWidget::relations(match);
        if (!(match & QAccessible::Label))
            return result;
        auto add = [&result](QWidget* labelling) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(labelling);
            for (const auto& relation : result)
                if (relation.first == face && relation.second == QAccessible::Label)
                    return;
            result.append({face, QAccessible::Label});
        };
        for (QLabel* label : BuddyLabels())
            add(label);
        if (auto* caption = qobject_cast<QWidget*>(ObjectProperty(Combo(), CaptionProperty)))
            add(caption);
        return result;
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.editable = Combo()->isEditable();
        result.expandable = true;
        result.expanded = Combo()->view()->isVisible();
        return result;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    void doAction(const QString& actionName) override
    {
        if (actionName != showMenuAction() && actionName != pressAction())
            return QAccessibleWidget::doAction(actionName);
        if (Combo()->view()->isVisible())
            Combo()->hidePopup();
        else
            Combo()->showPopup();
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

    QLineEdit* EditField() const { return Combo()->isEditable() ? Combo()->lineEdit() : nullptr; }

    QString Value() const { return EditField() ? EditField()->text() : Combo()->currentText(); }

    // The labels of the window that name the combo box as their buddy.
    QList<QLabel*> BuddyLabels() const
    {
        QList<QLabel*> labels;
        for (QLabel* label : Combo()->window()->findChildren<QLabel*>())
            if (label->buddy() == Combo())
                labels << label;
        return labels;
    }
};

// A container whose pop-up menu, while open, is its last child: the menu's
// own interface already names the container as its parent.
class TAccessiblePopupOwner : public QAccessibleWidget {
public:
    TAccessiblePopupOwner(QWidget* owner, QMenu* menu) : QAccessibleWidget(owner), Menu(menu) {}

    int childCount() const override { return QAccessibleWidget::childCount() + (MenuOpen() ? 1 : 0); }

    QAccessibleInterface* child(int index) const override
    {
        if (MenuOpen() && index == QAccessibleWidget::childCount())
            return QAccessible::queryAccessibleInterface(Menu.data());
        return QAccessibleWidget::child(index);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child && MenuOpen() && child->object() == Menu.data())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    bool MenuOpen() const { return Menu && Menu->isVisible(); }

    QPointer<QMenu> Menu;
};

// A link label is a link while it can be used: focused by Tab, pressed by
// Enter, Space or a reader's action. Disabled it is its caption only, which a
// reader says as plain text, not as a link that cannot be used.
class TAccessibleLinkLabel : public QAccessibleWidget {
public:
    explicit TAccessibleLinkLabel(TLinkLabel* label) : QAccessibleWidget(label) {}

    QAccessible::Role role() const override
    {
        return widget()->isEnabled() ? QAccessible::Link : QAccessible::StaticText;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return Label()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.focusable = widget()->isEnabled() && (widget()->focusPolicy() & Qt::TabFocus);
        result.linked = widget()->isEnabled();
        return result;
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() && widget()->isEnabled())
            Q_EMIT Label()->clicked();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    TLinkLabel* Label() const { return static_cast<TLinkLabel*>(widget()); }
};

// A line edit that takes the focus by Tab or a shortcut selects its text in
// its own focus handler (an empty one too tells of a selection and a caret),
// before Qt tells the bridge of the focus: a reader (Orca) that is told of
// the selection first takes the field as its focus without a word, and a
// focus told twice is heard once, at the later telling. So while a reader
// listens, the field takes such a focus as a plain one and selects its text
// once the focus is told: at the next turn of the event loop, or at its next
// key or click, whichever comes first.
class TFocusBeforeSelection : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            return QAccessible::isActive() && TakePlainFocus(watched, static_cast<QFocusEvent*>(event)->reason());
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::FocusOut:
            if (watched->property(SelectPendingProperty).toBool())
                SelectPending(static_cast<QLineEdit*>(watched));
            return false;
        default:
            return false;
        }
    }

private:
    static constexpr const char* SelectPendingProperty = "quillarySelectAfterFocus";

    static bool TakePlainFocus(QObject* watched, Qt::FocusReason reason)
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::ShortcutFocusReason;
        if (!edit || !byKey || QApplication::focusWidget() != edit || edit->hasSelectedText() ||
            !edit->inputMask().isEmpty())
            return false;
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(edit, &plain);
        edit->setProperty(SelectPendingProperty, true);
        QTimer::singleShot(0, edit, [edit] { SelectPending(edit); });
        return true;
    }

    static void SelectPending(QLineEdit* edit)
    {
        if (!edit->property(SelectPendingProperty).toBool())
            return;
        edit->setProperty(SelectPendingProperty, QVariant());
        if (edit->hasFocus() && !edit->text().isEmpty() && !edit->hasSelectedText())
            edit->selectAll();
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("QComboBox"))
        if (auto* combo = qobject_cast<QComboBox*>(object))
            return new TAccessibleComboBox(combo);
    if (className == QLatin1String("TLinkLabel"))
        if (auto* label = qobject_cast<TLinkLabel*>(object))
            return new TAccessibleLinkLabel(label);
    if (className == QLatin1String("QWidget") && object->objectName() == QLatin1String(AnnouncementName))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    // The pages of a tab control are a layer of layout only: a reader that
    // met it as a "layered pane" would say so at every page change.
    if (className == QLatin1String("QStackedWidget") &&
        object->objectName() == QLatin1String("qt_tabwidget_stackedwidget"))
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client);
    // Asked first with the widget's own class: the interface Qt would give
    // for it is the plain one.
    if (className == QLatin1String(object->metaObject()->className()))
        if (auto* menu = qobject_cast<QMenu*>(ObjectProperty(object, PopupProperty)))
            return new TAccessiblePopupOwner(static_cast<QWidget*>(object), menu);
    return nullptr;
}

}  // namespace

void InstallAccessibleNames()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(Factory);
    InstallPasswordPrivacy();
    qApp->installEventFilter(new TFocusBeforeSelection(qApp));
}

void SetLabelBuddy(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    if (auto* combo = qobject_cast<QComboBox*>(control)) {
        if (QLineEdit* edit = combo->lineEdit())
            TakeNameFrom(label, edit);
        return;
    }
    if (control->parentWidget() != label->parentWidget() && control->accessibleName().isEmpty())
        TakeNameFrom(label, control);
}

void SetLabelCaption(QLabel* label, const QString& caption)
{
    label->setText(caption);
    for (QWidget* widget : label->window()->findChildren<QWidget*>())
        if (ObjectProperty(widget, NameLabelProperty) == label)
            widget->setAccessibleName(LabelCaptionAsName(caption));
}

void SetAccessibleCaption(QWidget* combo, QWidget* caption)
{
    SetObjectProperty(combo, CaptionProperty, caption);
}

void SetAccessiblePopup(QWidget* owner, QMenu* menu)
{
    SetObjectProperty(owner, PopupProperty, menu);
}

QString LabelCaptionAsName(const QString& caption)
{
    QString name;
    name.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&'))
                name += caption[++i];
            continue;
        }
        name += caption[i];
    }
    name = name.trimmed();
    while (name.endsWith(QLatin1Char(':')))
        name = name.chopped(1).trimmed();
    return name;
}

void Announce(QWidget* window, const QString& text)
{
    if (!window || text.trimmed().isEmpty())
        return;
    window = window->window();
    auto* note = window->findChild<QWidget*>(QLatin1String(AnnouncementName), Qt::FindDirectChildrenOnly);
    if (!note) {
        note = new QWidget(window);
        note->setObjectName(QLatin1String(AnnouncementName));
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        note->setFocusPolicy(Qt::NoFocus);
        note->setGeometry(0, 0, 1, 1);
    }
    // Shown anew each time: the showing is what a reader is told of.
    note->hide();
    note->setAccessibleName(text.simplified());
    note->show();
    const QPointer<QWidget> shown(note);
    const QString said = note->accessibleName();
    QTimer::singleShot(AnnouncementShownMs, note, [shown, said] {
        if (shown && shown->accessibleName() == said)
            shown->hide();
    });
}

void AnnounceAfterFocus(QWidget* window, const QString& text)
{
    if (window)
        QTimer::singleShot(AfterFocusMs, window, [window, text] { Announce(window, text); });
}

void ClearAnnouncement(QWidget* window)
{
    if (!window)
        return;
    if (auto* note = window->window()->findChild<QWidget*>(QLatin1String(AnnouncementName), Qt::FindDirectChildrenOnly))
        note->hide();
}

QString AnnouncedText(const QWidget* window)
{
    if (!window)
        return QString();
    auto* note = window->window()->findChild<QWidget*>(QLatin1String(AnnouncementName), Qt::FindDirectChildrenOnly);
    return note && note->isVisibleTo(window->window()) ? note->accessibleName() : QString();
}
