/*
 * Turns a QTextDocument into one description string per document position, so two documents can be
 * compared entry by entry and a difference names the exact character and property.
 * DescribeParagraph and DescribeCharacter flatten block and character formats, including the
 * writer's RtfProperty values, into fixed-order text. Semantics walks blocks and fragments to
 * build the list, and SemanticsText joins it into one string. DescribeTables covers the
 * document-wide font and colour tables and the preamble from RtfTablesOf, and RtfFixture loads a
 * sample file.
 */
#pragma once
// What a rich-text document means, character by character, for comparing
// documents before and after a trip through the writer: per position of the
// document (a block's end counts as a "\n"), the character with its
// character format and its paragraph's format, as the view shows and the
// writer keeps them.
#include "ui/viewparts/URtfFormat.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <vector>

// Tabs appear twice, as the stored RtfProperty::TabStops text and as Qt's position/type pairs, so
// a loss in either shows. Alignment is masked to its horizontal part, and a missing background
// prints empty, so it differs from any colour.
inline QString DescribeParagraph(const QTextBlockFormat& f)
{
    QStringList tabs;
    for (const QTextOption::Tab& tab : f.tabPositions())
        tabs << QStringLiteral("%1/%2").arg(tab.position).arg(int(tab.type));
    // The multi-string arg overloads fill the next free markers in order, so the chain fills %1 to
    // %9 one at a time, then %10 to %12 together and %13 to %14 together.
    return QStringLiteral("align %1 left %2 right %3 first %4 before %5 after %6 line %7/%8 keep %9 tabs %10 [%11] %12 "
                          "back %13 end groups %14")
        .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
        .arg(f.leftMargin())
        .arg(f.rightMargin())
        .arg(f.textIndent())
        .arg(f.topMargin())
        .arg(f.bottomMargin())
        .arg(f.lineHeight())
        .arg(f.lineHeightType())
        .arg(f.nonBreakableLines())
        .arg(f.property(RtfProperty::TabStops).toString(), tabs.join(QLatin1Char(' ')),
             f.property(RtfProperty::ParagraphWords).toString())
        .arg(f.background().style() == Qt::NoBrush ? QString() : f.background().color().name(),
             f.property(RtfProperty::EndGroups).toString());
}

// The family falls back to the document default when the format names none, so inheriting the
// default and naming it describe alike. Bold is reduced to weight >= DemiBold, so exact weights do
// not count.
inline QString DescribeCharacter(const QTextCharFormat& f, const QTextDocument& doc)
{
    return QStringLiteral("font %1 size %2 bold %3 italic %4 underline %5 %6 strike %7 colour %8 back %9 "
                          "script %10 raise %11 caps %12 %13 list %14 underline colour %15 groups %16 colour kept %17")
        .arg(f.fontFamilies().toStringList().value(0, doc.defaultFont().family()))
        .arg(f.fontPointSize())
        .arg(f.fontWeight() >= QFont::DemiBold)
        .arg(f.fontItalic())
        .arg(int(f.underlineStyle()))
        .arg(f.property(RtfProperty::Underline).toString())
        .arg(f.fontStrikeOut())
        .arg(f.foreground().style() == Qt::NoBrush ? QString() : f.foreground().color().name(),
             f.background().style() == Qt::NoBrush ? QString() : f.background().color().name())
        .arg(int(f.verticalAlignment()))
        .arg(f.property(RtfProperty::Raise).toInt())
        .arg(int(f.fontCapitalization()))
        .arg(f.property(RtfProperty::CharacterWords).toString())
        .arg(f.property(RtfProperty::ListText).toString())
        .arg(f.underlineColor().isValid() ? f.underlineColor().name() : QString(),
             f.property(RtfProperty::Groups).toString())
        .arg(f.property(RtfProperty::ColorReference).toString());
}

// One entry per document position.
inline std::vector<QString> Semantics(const QTextDocument& doc)
{
    std::vector<QString> out;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString paragraph = DescribeParagraph(block.blockFormat());
        // Every character of every fragment gets its own entry, written as U+ and four hex digits,
        // carrying its fragment's and its block's descriptions.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString character = DescribeCharacter(it.fragment().charFormat(), doc);
            for (const QChar ch : it.fragment().text())
                out.push_back(QStringLiteral("U+%1 | %2 | %3").arg(ch.unicode(), 4, 16, QLatin1Char('0')).arg(character, paragraph));
        }
        // A "\n" entry follows each block but the last, matching the separators between the
        // document's blocks.
        if (block.next().isValid())
            out.push_back(QStringLiteral("\\n | %1").arg(paragraph));
    }
    return out;
}

inline std::string SemanticsText(const QTextDocument& doc)
{
    // Joined with one entry per line, so a failing comparison prints as a line-by-line text.
    QString out;
    for (const QString& position : Semantics(doc))
        out += position + QLatin1Char('\n');
    return out.toStdString();
}

// The document-wide part as the writer writes it back.
inline QString DescribeTables(const QTextDocument& doc)
{
    const TRtfTables tables = RtfTablesOf(doc);
    QString out = QStringLiteral("deff %1 code page %2 ").arg(tables.DefaultFont).arg(tables.CodePage);
    // Fonts are listed by their table index along with their raw words and any text after the
    // name; an invalid colour prints as "auto".
    for (const auto& [index, font] : tables.Fonts)
        out += QStringLiteral("{f%1 %2 %3 %4}")
                   .arg(index)
                   .arg(QString::fromLatin1(font.Words), font.Name, QString::fromLatin1(font.AfterName));
    for (const QColor& color : tables.Colors)
        out += QStringLiteral("{%1}").arg(color.isValid() ? color.name() : QStringLiteral("auto"));
    return out + QString::fromLatin1(tables.Preamble);
}

// A document of the test fixtures.
inline QByteArray RtfFixture(const char* name)
{
    // The source directory macro joins the path literal at compile time; a file that cannot be
    // opened yields an empty array, not an error.
    QFile file(QStringLiteral(QUILLARY_SOURCE_DIR "/tests/ui/viewparts/rtf/") + QString::fromUtf8(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
