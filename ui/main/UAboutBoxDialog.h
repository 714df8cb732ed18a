#pragma once
// The about box: product name with the operating system, the program's
// version and a link to the product's web page.
#include <QDialog>

#include <string>

class QLabel;
class QPushButton;

class TAboutBoxDialog : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBoxDialog(QWidget* parent = nullptr);

    // "Version a.b (Release c Build d)" of a version "a.b.c.d"; missing
    // numbers count as 0.
    static QString FormatVersion(const std::string& version);

private:
    // Opens the link's address with the desktop's URL handler.
    void HyperLinkClick();

    QLabel* ProductName;
    QLabel* VersionLabel;
    QLabel* HyperLink;
    QPushButton* OKButton;
};
