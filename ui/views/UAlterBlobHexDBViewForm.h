#pragma once
// The hex view of large-object bytes ("Hex"): read-only; loading a file
// puts its bytes into the field and shows them. A value that the field link
// does not hold whole already is not read whole: the hex view reads the
// window of it that it shows, through the link.
#include "ui/views/UAlterBinaryHexDBViewForm.h"

class TAlterBlobHexDBViewForm : public TAlterBinaryHexDBViewForm {
    Q_OBJECT
public:
    explicit TAlterBlobHexDBViewForm(QWidget* parent = nullptr);

    void SaveToFile() override;
    void LoadFromFile() override;

protected:
    void ShowValue() override;
};
