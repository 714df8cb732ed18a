#include "ui/viewparts/UHtmlBrowser.h"

#include "ui/viewparts/UHtmlDocument.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// The shown document as read-only text for a reader, with the browser's
// text cursor: Qt offers a read-only browser as a label without text.
class TAccessibleHtmlBrowser : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TAccessibleHtmlBrowser(THtmlBrowser* browser) : QAccessibleWidget(browser, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State result = QAccessibleWidget::state();
        result.readOnly = true;
        result.multiLine = true;
        return result;
    }
    void selection(int, int* start, int* end) const override
    {
        const QTextCursor cursor = Browser()->textCursor();
        *start = cursor.selectionStart();
        *end = cursor.selectionEnd();
    }
    int selectionCount() const override { return Browser()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return Browser()->textCursor().position(); }
    void setCursorPosition(int position) override
    {
        QTextCursor cursor = Browser()->textCursor();
        cursor.setPosition(std::clamp(position, 0, characterCount()));
        Browser()->setTextCursor(cursor);
    }
    // The document's characters, a paragraph end as a line end (positions
    // are the document's own).
    QString text(int start, int end) const override
    {
        QTextCursor cursor(Browser()->document());
        cursor.setPosition(std::clamp(start, 0, characterCount()));
        cursor.setPosition(std::clamp(end, 0, characterCount()), QTextCursor::KeepAnchor);
        QString result = cursor.selectedText();
        result.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        result.replace(QChar::LineSeparator, QLatin1Char('\n'));
        return result;
    }
    int characterCount() const override { return std::max(0, Browser()->document()->characterCount() - 1); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int start, int) override { setCursorPosition(start); }
    // One run without attributes over the whole text: a reader that joins
    // the runs to find a line's extent (Orca) would lose a line's last
    // character to runs of no length.
    QString attributes(int, int* start, int* end) const override
    {
        *start = 0;
        *end = characterCount();
        return QString();
    }

private:
    THtmlBrowser* Browser() const { return static_cast<THtmlBrowser*>(widget()); }
};

QAccessibleInterface* HtmlBrowserFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("THtmlBrowser") && object && object->isWidgetType())
        if (auto* browser = qobject_cast<THtmlBrowser*>(object))
            return new TAccessibleHtmlBrowser(browser);
    return nullptr;
}

}  // namespace

THtmlBrowser::THtmlBrowser(QWidget* parent) : QTextBrowser(parent)
{
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        factoryInstalled = true;
        QAccessible::installFactory(HtmlBrowserFactory);
    }
    Document = new THtmlDocument(this);
    setDocument(Document);
    setOpenLinks(false);
    // A text cursor that the keys move, so that a reader reads the text
    // line by line (the view stays read-only).
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setOpenExternalLinks(false);
    setSearchPaths(QStringList());
    setUndoRedoEnabled(false);
}

QVariant THtmlBrowser::loadResource(int type, const QUrl&)
{
    if (type == QTextDocument::ImageResource)
        return THtmlDocument::Placeholder();
    return QVariant();
}

int THtmlBrowser::RefusedCount() const
{
    return Document->RefusedCount();
}
