#pragma once
// The JSON view ("JSON"): the field's text with JSON highlighting.
#include "ui/views/UScintillaDBViewForm.h"

class TJsonDBViewForm : public TScintillaDBViewForm {
    Q_OBJECT
public:
    explicit TJsonDBViewForm(QWidget* parent = nullptr);
    QString GetFilter() const override;
};
