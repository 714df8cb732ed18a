/*
 * Shows large-object bytes. ShowValue passes values the link already holds whole, NULL values and
 * a missing link to the base view; any other value is paged into the hex view through the link.
 */
#include "ui/views/UAlterBlobHexDBViewForm.h"

#include "ui/viewparts/UHexView.h"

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

void TAlterBlobHexDBViewForm::ShowValue()
{
    // Dropped first, so a paged value does not keep the previous whole buffer alive.
    HexBuffer = QByteArray();
    if (!DataLink || DataLink->IsNull() || DataLink->HoldsValue()) {
        TAlterBinaryHexDBViewForm::ShowValue();
        return;
    }
    TFieldLink* link = DataLink;
    // The reader captures the link pointer, not the form, so the link must live as long as this
    // source is set.
    HexView->SetSource(link->GetSize(), [link](qint64 offset, qint64 length) { return link->ReadPart(offset, length); });
}
