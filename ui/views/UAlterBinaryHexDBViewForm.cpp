/*
 * Shows a field's bytes in a hex view and can replace them with a file's bytes. SetDataLink and
 * LoadFromFile both end in ShowValue, which copies the link's bytes into HexBuffer and hands that
 * buffer to the view. ClearView empties both the view and the buffer.
 */
#include "ui/views/UAlterBinaryHexDBViewForm.h"

#include "ui/viewparts/UHexView.h"

#include <QVBoxLayout>

TAlterBinaryHexDBViewForm::TAlterBinaryHexDBViewForm(QWidget* parent) : TDBViewForm(parent)
{
    setWindowTitle(QStringLiteral("Hex"));
    HexView = new THexView(this);
    HexView->setObjectName(QStringLiteral("HexEditor"));
    HexView->setAccessibleName(QStringLiteral("Hex"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(HexView);
}

void TAlterBinaryHexDBViewForm::ShowValue()
{
    // Without a link the view shows an empty buffer, so the previous value does not stay on
    // screen.
    HexBuffer = DataLink ? DataLink->GetBytes() : QByteArray();
    HexView->SetData(HexBuffer);
}

void TAlterBinaryHexDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    ShowValue();
}

void TAlterBinaryHexDBViewForm::ClearView()
{
    HexView->Clear();
    HexBuffer = QByteArray();
}

void TAlterBinaryHexDBViewForm::SaveToFile()
{
    SaveFieldToFile();
}

void TAlterBinaryHexDBViewForm::LoadFromFile()
{
    if (!DataLink)
        return;
    std::string fileName;
    if (!ChooseOpenFile(fileName, GetFilter()))
        return;
    const QByteArray bytes = ReadFileBytes(fileName);
    DataLink->Edit();
    // The view is emptied before the value changes; ShowValue then reads the new value back from
    // the link, not from the file's bytes.
    HexView->Clear();
    DataLink->SetBytesOrNull(bytes);
    ShowValue();
}
