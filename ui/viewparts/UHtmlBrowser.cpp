#include "ui/viewparts/UHtmlBrowser.h"

#include "ui/common/UAccessibleReadOnlyText.h"
#include "ui/viewparts/UHtmlDocument.h"
#include "ui/viewparts/UHtmlNesting.h"

#include <QAccessible>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

// The shown document as read-only text for a reader, with the browser's
// text cursor: Qt offers a read-only browser as a label without text.
class TAccessibleHtmlBrowser : public TAccessibleReadOnlyText {
public:
    explicit TAccessibleHtmlBrowser(THtmlBrowser* browser) : TAccessibleReadOnlyText(browser) {}

    void selection(int, int* start, int* end) const override
    {
        const QTextCursor cursor = Browser()->textCursor();
        *start = cursor.selectionStart();
        *end = cursor.selectionEnd();
    }
    int selectionCount() const override { return Browser()->textCursor().hasSelection() ? 1 : 0; }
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

THtmlShown THtmlBrowser::ShowHtml(const QString& html, qint64 fullSizeLimit)
{
    auto* next = new THtmlDocument(this, Document->PixelBudget());
    next->setDefaultFont(Document->defaultFont());
    next->setUndoRedoEnabled(false);
    next->SetFullSizeLimit(fullSizeLimit);
    THtmlShown shown = THtmlShown::Html;
    if (HtmlReadingWork(html) > MaxHtmlReadingWork) {
        shown = THtmlShown::Markup;
        next->setPlainText(html);
    } else {
        next->setHtml(html);
        if (TableLayoutWork(*next) > MaxTableLayoutWork) {
            shown = THtmlShown::TextAlone;
            next->setPlainText(next->toPlainText());
        }
    }
    // Markup is mostly long runs without a blank: broken anywhere, they lay
    // out at once (a word of 100 KiB takes seconds).
    setWordWrapMode(shown == THtmlShown::Markup ? QTextOption::WrapAnywhere
                                                : QTextOption::WrapAtWordBoundaryOrAnywhere);
    THtmlDocument* previous = Document;
    Document = next;
    setDocument(next);
    delete previous;
    return shown;
}

int THtmlBrowser::RefusedCount() const
{
    return Document->RefusedCount();
}
