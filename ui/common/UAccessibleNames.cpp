#include "ui/common/UAccessibleNames.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// A combo box as the bridge sees it: its name comes from the code (or its
// label), its value is the current text; "showMenu" opens the list.
class TAccessibleComboBox : public QAccessibleWidget {
public:
    explicit TAccessibleComboBox(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            QString name = Combo()->accessibleName();
            if (name.isEmpty())
                name = LabelText();
            return name;
        }
        case QAccessible::Value:
            return Combo()->isEditable() && Combo()->lineEdit() ? Combo()->lineEdit()->text() : Combo()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.editable = Combo()->isEditable();
        result.expandable = true;
        return result;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction()} << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == showMenuAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(actionName);
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }

    QString LabelText() const
    {
        const QWidget* window = Combo()->window();
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == Combo())
                return LabelCaptionAsName(label->text());
        return QString();
    }
};

QAccessibleInterface* ComboBoxFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
        if (auto* combo = qobject_cast<QComboBox*>(object))
            return new TAccessibleComboBox(combo);
    return nullptr;
}

}  // namespace

void InstallAccessibleNames()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(ComboBoxFactory);
}

void SetLabelBuddy(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    if (control->parentWidget() != label->parentWidget() && control->accessibleName().isEmpty())
        control->setAccessibleName(LabelCaptionAsName(label->text()));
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
