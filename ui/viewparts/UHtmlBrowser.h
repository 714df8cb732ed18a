#pragma once
// A read-only HTML display over a THtmlDocument (UHtmlDocument.h): nothing
// is loaded from outside the value; only inline pictures, within one pixel
// budget. Links are not followed.
#include <QTextBrowser>

class THtmlDocument;

class THtmlBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit THtmlBrowser(QWidget* parent = nullptr);

    // Asked only by the browser's own navigation, which is off: refused.
    QVariant loadResource(int type, const QUrl& name) override;
    THtmlDocument* HtmlDocument() const { return Document; }
    // Resources asked for and refused since the last text was set.
    int RefusedCount() const;

private:
    THtmlDocument* Document;
};
