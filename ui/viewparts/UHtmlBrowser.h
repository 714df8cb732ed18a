#pragma once
// A read-only HTML display over a THtmlDocument (UHtmlDocument.h): nothing
// is loaded from outside the value; only inline pictures, within one pixel
// budget. Links are not followed.
#include <QTextBrowser>

class THtmlDocument;

// How a value's HTML is shown: laid out, as its text without the markup
// (its tables would take too long to lay out), or as its markup (it would
// take too long to read).
enum class THtmlShown { Html, TextAlone, Markup };

class THtmlBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit THtmlBrowser(QWidget* parent = nullptr);

    // Asked only by the browser's own navigation, which is off: refused.
    QVariant loadResource(int type, const QUrl& name) override;
    THtmlDocument* HtmlDocument() const { return Document; }
    // Shows html in a new document (pictures within fullSizeLimit, the
    // budget and font of the last one), within two bounds of time: html
    // whose reading would take more than MaxHtmlReadingWork (UHtmlNesting.h)
    // is shown as it is written, as plain text; otherwise it is parsed apart
    // from the display, which lays out a document as soon as it gets it, and
    // when its tables would take more than MaxTableLayoutWork to lay out
    // (UHtmlDocument.h), only its text is shown.
    THtmlShown ShowHtml(const QString& html, qint64 fullSizeLimit);
    // Resources asked for and refused since the last text was set.
    int RefusedCount() const;

private:
    THtmlDocument* Document;
};
