#pragma once
// The hex view of large-object bytes ("Hex"): read-only; loading a file
// puts its bytes into the field and shows them.
#include "ui/views/UAlterBinaryHexDBViewForm.h"

class TAlterBlobHexDBViewForm : public TAlterBinaryHexDBViewForm {
    Q_OBJECT
public:
    explicit TAlterBlobHexDBViewForm(QWidget* parent = nullptr);

    void SaveToFile() override;
    void LoadFromFile() override;
};
