#include "ui/views/UHtmlDBViewForm.h"

#include "ui/views/UHtmlBrowser.h"

#include <QStringDecoder>
#include <QVBoxLayout>

THtmlDBViewForm::THtmlDBViewForm(QWidget* parent) : TDBViewForm(parent)
{
    setWindowTitle(QStringLiteral("Html"));
    Panel = new THtmlBrowser(this);
    Panel->setObjectName(QStringLiteral("HtmlPanel"));
    Panel->setAccessibleName(QStringLiteral("Html"));
    QFont font = Panel->font();
    font.setPointSize(12);
    Panel->document()->setDefaultFont(font);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel);
}

QString THtmlDBViewForm::GetFilter() const
{
    return QStringLiteral("Html file (*.htm;*.html)|*.htm;*.html|Text file (*.txt)|*.txt|All (*.*)|*.*");
}

void THtmlDBViewForm::ShowHtml()
{
    const QByteArray bytes = DataLink ? DataLink->GetBytes() : QByteArray();
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    const QString text = decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes);
    Panel->setHtml(text);
    Modified = false;
}

void THtmlDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    ShowHtml();
}

void THtmlDBViewForm::SaveToField()
{
    // The field holds the loaded file already; only the edit state is due.
    if (DataLink)
        DataLink->Edit();
    Modified = false;
}

void THtmlDBViewForm::ClearView()
{
    Panel->clear();
}

void THtmlDBViewForm::LoadFromFile()
{
    if (LoadFieldFromFile()) {
        ShowHtml();
        Modified = true;
    }
}
