/*
 * Scintilla view form for XML values, with the XML lexer and an .xml file filter.
 */
#include "ui/UXmlDBViewForm.h"

#include "ui/UQsci.h"

TXmlDBViewForm::TXmlDBViewForm(QWidget* parent)
    : TScintillaDBViewForm(QStringLiteral("Xml"), QStringLiteral("XmlSynEdit"), new QsciLexerXML(), parent)
{
}

QString TXmlDBViewForm::GetFilter() const
{
    return QStringLiteral("Xml file (*.xml)|*.xml");
}
