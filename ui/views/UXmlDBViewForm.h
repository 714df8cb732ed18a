#pragma once
// The XML view ("Xml"): the field's text with XML highlighting.
#include "ui/views/UScintillaDBViewForm.h"

class TXmlDBViewForm : public TScintillaDBViewForm {
    Q_OBJECT
public:
    explicit TXmlDBViewForm(QWidget* parent = nullptr);
    QString GetFilter() const override;
};
