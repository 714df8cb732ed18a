#pragma once
// A read-only HTML display that loads nothing from outside: no network, no
// local files, no style sheets; only pictures given inline as data: URLs.
// Links are not followed.
#include <QTextBrowser>

class THtmlBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit THtmlBrowser(QWidget* parent = nullptr);

    QVariant loadResource(int type, const QUrl& name) override;
    // Resources asked for and refused so far.
    int RefusedCount() const { return Refused; }

private:
    int Refused = 0;
};
