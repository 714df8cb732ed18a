#include "ui/views/USimpleRichDBViewForm.h"

#include "ui/views/URtfReader.h"
#include "ui/views/URtfWriter.h"

#include <QTextEdit>
#include <QVBoxLayout>

TSimpleRichDBViewForm::TSimpleRichDBViewForm(QWidget* parent) : TDBViewForm(parent)
{
    setWindowTitle(QStringLiteral("Rich"));
    TheRichMemo = new QTextEdit(this);
    TheRichMemo->setObjectName(QStringLiteral("TheRichMemo"));
    TheRichMemo->setAcceptRichText(true);
    TheRichMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TheRichMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TheRichMemo->setAccessibleName(QStringLiteral("Rich text"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TheRichMemo);
}

QString TSimpleRichDBViewForm::GetFilter() const
{
    return QStringLiteral("Rich text file (*.rtf)|*.rtf|Txet file (*.txt)|*.txt|All (*.*)|*.*");
}

void TSimpleRichDBViewForm::LoadRtf()
{
    const QByteArray bytes = DataLink ? DataLink->GetBytes() : QByteArray();
    QTextDocument* document = TheRichMemo->document();
    if (bytes.isEmpty()) {
        document->clear();
        Parsed = true;
    } else {
        Parsed = ReadRtf(bytes, *document);
        if (!Parsed)
            TheRichMemo->setPlainText(QString::fromUtf8(bytes));
    }
    TheRichMemo->setReadOnly(!Parsed || !LinkWritable());
    document->setModified(false);
    Modified = false;
}

void TSimpleRichDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    LoadRtf();
}

bool TSimpleRichDBViewForm::IsModified() const
{
    return DataLink && Parsed && !TheRichMemo->isReadOnly() && TheRichMemo->document()->isModified();
}

void TSimpleRichDBViewForm::SaveToField()
{
    if (!DataLink || !Parsed)
        return;
    DataLink->Edit();
    DataLink->SetBytes(WriteRtf(*TheRichMemo->document()));
    TheRichMemo->document()->setModified(false);
}

void TSimpleRichDBViewForm::ClearView()
{
    TheRichMemo->clear();
    TheRichMemo->document()->setModified(false);
}

void TSimpleRichDBViewForm::LoadFromFile()
{
    // The field then holds the file's own bytes; the view only shows them.
    if (LoadFieldFromFile())
        LoadRtf();
}
