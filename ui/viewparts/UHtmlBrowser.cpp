#include "ui/viewparts/UHtmlBrowser.h"

#include "ui/viewparts/UHtmlDocument.h"

THtmlBrowser::THtmlBrowser(QWidget* parent) : QTextBrowser(parent)
{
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
