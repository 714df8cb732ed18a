#pragma once
// The HTML view ("Html"): the field's bytes rendered (encoding from a byte
// mark or a meta charset, UTF-8 otherwise), read-only; only inline pictures
// are loaded and links are not followed. A large value shows its first part
// with a note (UHtmlShowChoice.h), a smaller one when it is no text; a value
// that would take too long to read or to lay out shows its markup or its
// text alone, with a note (UHtmlBrowser.h). What is shown is never written back, the field
// keeps its own bytes.
#include "ui/fieldeditor/UDBViewForm.h"
#include "ui/viewparts/UHtmlBrowser.h"
#include "ui/views/UHtmlShowChoice.h"

class QLabel;
class QPushButton;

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
    // How the value is shown: laid out, or (with a note) its text alone or
    // its markup, when laying it out would hold the window too long.
    THtmlShown Shown() const { return ShownAs; }

private:
    void ShowHtml();
    void ShowText(const QByteArray& bytes);
    void ShowDecoded(const QString& text);
    void UpdateNote();

    THtmlBrowser* Panel;
    QLabel* lblNote;
    QPushButton* btnShowAll;
    THtmlShowChoice Choice;
    THtmlShown ShownAs = THtmlShown::Html;
    QByteArray Whole;  // the value while "Show all" is offered
};
