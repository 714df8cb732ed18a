#pragma once
// The rich-text view ("Rich"): the field's bytes read as RTF into an editor.
// It counts as modified only when the document really changed, and writes
// RTF back then. A value that is no readable RTF is shown as plain text,
// read-only, and never written back. Read-only also when the link or the
// field is.
#include "ui/fieldeditor/UDBViewForm.h"

class QTextEdit;

class TSimpleRichDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TSimpleRichDBViewForm(QWidget* parent = nullptr);

    QString GetFilter() const override;
    bool IsModified() const override;
    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    void LoadFromFile() override;
    // False when the value was shown as plain text.
    bool IsRichText() const { return Parsed; }
    QTextEdit* RichMemo() const { return TheRichMemo; }

private:
    void LoadRtf();

    QTextEdit* TheRichMemo;
    bool Parsed = true;
};
