/*
 * The XML view builds on the Scintilla form with an XML lexer and offers .xml files in its file
 * filter.
 */
#include "ui/views/UXmlDBViewForm.h"

#include "ui/views/UQsci.h"

TXmlDBViewForm::TXmlDBViewForm(QWidget* parent)
    : TScintillaDBViewForm(QStringLiteral("Xml"), QStringLiteral("XmlSynEdit"), new QsciLexerXML(), parent)
{
}

QString TXmlDBViewForm::GetFilter() const
{
    return QStringLiteral("Xml file (*.xml)|*.xml");
}
