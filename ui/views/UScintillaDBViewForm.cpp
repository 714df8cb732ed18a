#include "ui/views/UScintillaDBViewForm.h"

#include "ui/views/UQsci.h"

#include <QFontInfo>
#include <QVBoxLayout>

TScintillaDBViewForm::TScintillaDBViewForm(const QString& caption, const QString& editorName, QsciLexer* lexer,
                                           QWidget* parent)
    : TDBViewForm(parent)
{
    setWindowTitle(caption);
    SynEdit = new QsciScintilla(this);
    SynEdit->setObjectName(editorName);
    SynEdit->setAccessibleName(caption);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    lexer->setParent(SynEdit);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    SynEdit->setLexer(lexer);
    SynEdit->setFont(font);
    SynEdit->setUtf8(true);
    SynEdit->setMarginType(0, QsciScintilla::NumberMargin);
    SynEdit->setMarginWidth(0, 57);
    SynEdit->setMarginLineNumbers(0, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SynEdit);
    connect(SynEdit, &QsciScintilla::textChanged, this, [this] {
        if (!Loading)
            Modified = true;
    });
}

void TScintillaDBViewForm::ReloadFromField()
{
    Loading = true;
    SynEdit->setReadOnly(false);
    SynEdit->setText(DataLink ? DataLink->GetText() : QString());
    SynEdit->setReadOnly(!LinkWritable());
    SynEdit->setModified(false);
    Loading = false;
    Modified = false;
}

void TScintillaDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    ReloadFromField();
}

bool TScintillaDBViewForm::IsModified() const
{
    return Modified && DataLink && !SynEdit->isReadOnly();
}

void TScintillaDBViewForm::SaveToField()
{
    if (!DataLink)
        return;
    DataLink->Edit();
    DataLink->SetText(SynEdit->text());
    Modified = false;
}

void TScintillaDBViewForm::ClearView()
{
    Loading = true;
    SynEdit->setReadOnly(false);
    SynEdit->clear();
    Loading = false;
    Modified = false;
}

void TScintillaDBViewForm::LoadFromFile()
{
    if (LoadFieldFromFile())
        ReloadFromField();
}
