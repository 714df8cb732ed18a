/*
 * Renders HTML read-only and loads only pictures given inline; every other resource request, and
 * any inline picture that fails to decode, is refused and counted.
 */
#include "ui/views/UHtmlBrowser.h"

#include "ui/views/UInlineImageUrl.h"

#include <QImage>
#include <QTextDocument>

THtmlBrowser::THtmlBrowser(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setSearchPaths(QStringList());
    setUndoRedoEnabled(false);
}

QVariant THtmlBrowser::loadResource(int type, const QUrl& name)
{
    if (type == QTextDocument::ImageResource) {
        QByteArray bytes;
        if (DecodeInlineImageUrl(name, bytes)) {
            const QImage image = QImage::fromData(bytes);
            if (!image.isNull())
                return image;
        }
    }
    // The base loader is never called, so style sheets and file requests end here too.
    ++Refused;
    return QVariant();
}
