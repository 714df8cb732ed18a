#include "ui/viewparts/UHtmlBrowser.h"

#include "ui/viewparts/UHtmlDocument.h"

THtmlBrowser::THtmlBrowser(QWidget* parent) : QTextBrowser(parent)
{
    Document = new THtmlDocument(this);
    setDocument(Document);
    setOpenLinks(false);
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
