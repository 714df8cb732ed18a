#pragma once
// The HTML view ("Html"): the field's bytes rendered (encoding from a byte
// mark or a meta charset, UTF-8 otherwise), read-only; only inline pictures
// are loaded and links are not followed.
#include "ui/fieldeditor/UDBViewForm.h"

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

private:
    void ShowHtml();

    THtmlBrowser* Panel;
};
