#pragma once
// The HTML view ("Html"): the field's bytes rendered (encoding from a byte
// mark or a meta charset, UTF-8 otherwise), read-only; only inline pictures
// are loaded and links are not followed. A large value shows its first part
// with a note (UHtmlShowChoice.h), a smaller one when it is no text; what is
// shown is never written back, the field keeps its own bytes.
#include "ui/fieldeditor/UDBViewForm.h"
#include "ui/views/UHtmlShowChoice.h"

class QLabel;
class QPushButton;
class THtmlBrowser;

class THtmlDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit THtmlDBViewForm(QWidget* parent = nullptr);

    QString GetFilter() const override;
    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    void LoadFromFile() override;
    THtmlBrowser* HtmlPanel() const { return Panel; }
    // How the current value is shown.
    const THtmlShowChoice& ShowChoice() const { return Choice; }
    // Lays out the whole value (the "Show all" command).
    void ShowAll();

private:
    void ShowHtml();
    void ShowText(const QByteArray& bytes);
    void ShowDecoded(const QString& text);

    THtmlBrowser* Panel;
    QLabel* lblNote;
    QPushButton* btnShowAll;
    THtmlShowChoice Choice;
    QByteArray Whole;  // the value while "Show all" is offered
};
