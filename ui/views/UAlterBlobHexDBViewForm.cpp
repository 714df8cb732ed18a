#include "ui/views/UAlterBlobHexDBViewForm.h"

TAlterBlobHexDBViewForm::TAlterBlobHexDBViewForm(QWidget* parent) : TAlterBinaryHexDBViewForm(parent)
{
}

void TAlterBlobHexDBViewForm::SaveToFile()
{
    SaveFieldToFile();
}

void TAlterBlobHexDBViewForm::LoadFromFile()
{
    if (LoadFieldFromFile())
        ShowValue();
}
