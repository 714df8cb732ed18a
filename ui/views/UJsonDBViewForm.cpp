/*
 * A JSON view: the shared Scintilla form given a JSON lexer, plus a file filter for .js, .json and
 * text files.
 */
#include "ui/views/UJsonDBViewForm.h"

#include "ui/views/UQsci.h"

TJsonDBViewForm::TJsonDBViewForm(QWidget* parent)
    : TScintillaDBViewForm(QStringLiteral("JSON"), QStringLiteral("JsonSynEdit"), new QsciLexerJSON(), parent)
{
}

QString TJsonDBViewForm::GetFilter() const
{
    return QStringLiteral("Json file (*.js;*.json)|*.js;*.json|Text file (*.txt)|*.txt|All (*.*)|*.*");
}
