#pragma once
// The hex view of fixed and variable byte cells ("Hex"): read-only; loading
// a file replaces the value (an empty file makes it NULL), saving writes
// the value's bytes.
#include "ui/fieldeditor/UDBViewForm.h"

class THexView;

class TAlterBinaryHexDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TAlterBinaryHexDBViewForm(QWidget* parent = nullptr);

    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    void SaveToFile() override;
    void LoadFromFile() override;
    THexView* HexEditor() const { return HexView; }

protected:
    // Shows the field's value (the byte cell whole).
    virtual void ShowValue();

    THexView* HexView;
    // The value shown; shares the field's buffer.
    QByteArray HexBuffer;
};
