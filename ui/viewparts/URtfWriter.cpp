#include "ui/viewparts/URtfWriter.h"

#include "ui/viewparts/URtfFormat.h"
#include "ui/viewparts/URtfListMarker.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace {
void AppendUnicode(QByteArray& out, char16_t unit)
{
    const int signedUnit = unit > 32767 ? static_cast<int>(unit) - 65536 : static_cast<int>(unit);
    out.append("\\u");
    out.append(QByteArray::number(signedUnit));
    out.append('?');
}

// Appends text with RTF escapes; control characters as \'hh, non-ASCII as
// \uN? per UTF-16 unit.
void AppendEscaped(QByteArray& out, const QString& text)
{
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit == '\\' || unit == '{' || unit == '}') {
            out.append('\\');
            out.append(static_cast<char>(unit));
        } else if (unit == '\t') {
            out.append("\\tab ");
        } else if (unit == 0x2028 || unit == QChar::ParagraphSeparator || unit == '\n') {
            out.append("\\line ");
        } else if (unit == 0xAD) {
            out.append("\\-");
        } else if (unit < 0x20 || unit == 0x7F) {
            // Other control characters as the bytes they are, which the
            // reader takes as they are in every code page.
            static const char Hex[] = "0123456789abcdef";
            out.append("\\'");
            out.append(Hex[unit >> 4]);
            out.append(Hex[unit & 0xF]);
        } else if (unit < 0x80) {
            out.append(static_cast<char>(unit));
        } else {
            AppendUnicode(out, unit);
        }
    }
}

// A font name: what would end or change it (the semicolon, control
// characters, line breaks) as \uN?.
void AppendFontName(QByteArray& out, const QString& name)
{
    for (const QChar ch : name) {
        const char16_t unit = ch.unicode();
        if (unit == ';' || unit < 0x20 || unit == 0x2028 || unit == QChar::ParagraphSeparator)
            AppendUnicode(out, unit);
        else
            AppendEscaped(out, QString(ch));
    }
}

QByteArray Number(const char* word, long long value)
{
    return QByteArray(word) + QByteArray::number(value);
}

long long Twips(double pixels)
{
    return std::llround(pixels * TwipsPerPixel);
}

QString FamilyOf(const QTextCharFormat& format, const QTextDocument& document)
{
    const QStringList families = format.fontFamilies().toStringList();
    QString family = families.isEmpty() ? QString() : families.first();
    if (family.isEmpty())
        family = document.defaultFont().family();
    return family;
}

int HalfPointsOf(const QTextCharFormat& format, const QTextDocument& document)
{
    double points = format.fontPointSize();
    if (points <= 0)
        points = document.defaultFont().pointSizeF();
    if (points <= 0)
        points = 12;
    return static_cast<int>(std::lround(points * 2));
}

// The font table as read, with the fonts the text adds after it.
int FontIndexOf(std::map<int, TRtfFont>& fonts, const QString& family, const QVariant& readIndex,
                bool hasFamily = true)
{
    if (readIndex.isValid()) {
        const auto read = fonts.find(readIndex.toInt());
        if (read != fonts.end() && read->second.Name == family)
            return read->first;
        // A number the table lacked when read, or whose entry names no font,
        // stays as it was.
        if (!hasFamily && (read == fonts.end() || read->second.Name.isEmpty()))
            return readIndex.toInt();
    }
    for (const auto& [index, font] : fonts)
        if (font.Name == family)
            return index;
    const int index = fonts.empty() ? 0 : fonts.rbegin()->first + 1;
    fonts[index] = TRtfFont{family, QByteArrayLiteral("\\fnil\\fcharset0"), QByteArray()};
    return index;
}

// The colour table as read (entry 0 the automatic colour when it was
// empty), with the colours the text adds after it.
struct TColors {
    std::vector<QColor> Entries;
    // Colours the text adds go past this entry: numbers the table lacked
    // when read, kept as written, still name no colour of their own.
    int LastKept = 0;

    int IndexOf(const QColor& color, bool entryZero = false)
    {
        // Entry 0 is the text's colour when the table gives it one.
        for (size_t i = entryZero ? 0 : 1; i < Entries.size(); ++i)
            if (Entries[i].isValid() && Entries[i].rgb() == color.rgb())
                return static_cast<int>(i);
        if (static_cast<int>(Entries.size()) <= LastKept)
            Entries.resize(static_cast<size_t>(LastKept) + 1);
        Entries.push_back(color);
        return static_cast<int>(Entries.size() - 1);
    }
};

QColor ColorOf(const QBrush& brush)
{
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

QByteArray ParagraphWords(const QTextBlockFormat& format)
{
    QByteArray out("\\pard");
    switch (format.alignment() & Qt::AlignHorizontal_Mask) {
    case Qt::AlignHCenter: out.append("\\qc"); break;
    case Qt::AlignRight: out.append("\\qr"); break;
    case Qt::AlignJustify: out.append("\\qj"); break;
    default: break;
    }
    const struct {
        const char* Word;
        double Pixels;
    } lengths[] = {
        {"\\li", format.leftMargin()}, {"\\ri", format.rightMargin()}, {"\\fi", format.textIndent()},
        {"\\sb", format.topMargin()},  {"\\sa", format.bottomMargin()},
    };
    for (const auto& length : lengths)
        if (Twips(length.Pixels) != 0)
            out.append(Number(length.Word, Twips(length.Pixels)));
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        out.append(Number("\\sl", std::llround(format.lineHeight() * 240 / 100)) + "\\slmult1");
        break;
    case QTextBlockFormat::MinimumHeight:
        out.append(Number("\\sl", Twips(format.lineHeight())) + "\\slmult0");
        break;
    case QTextBlockFormat::FixedHeight:
        out.append(Number("\\sl", -Twips(format.lineHeight())) + "\\slmult0");
        break;
    default:
        break;
    }
    if (format.nonBreakableLines())
        out.append("\\keep");
    out.append(format.property(RtfProperty::TabStops).toString().toLatin1());
    out.append(format.property(RtfProperty::ParagraphWords).toString().toLatin1());
    return out;
}

QByteArray UnderlineWord(const QTextCharFormat& format)
{
    // The word as read; empty when the text only shows a line (hidden text).
    if (format.hasProperty(RtfProperty::Underline)) {
        const QString read = format.property(RtfProperty::Underline).toString();
        return read.isEmpty() ? QByteArray() : "\\" + read.toLatin1();
    }
    switch (format.underlineStyle()) {
    case QTextCharFormat::NoUnderline: return QByteArray();
    case QTextCharFormat::DotLine: return "\\uld";
    case QTextCharFormat::DashUnderline: return "\\uldash";
    case QTextCharFormat::DashDotLine: return "\\uldashd";
    case QTextCharFormat::DashDotDotLine: return "\\uldashdd";
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline: return "\\ulwave";
    default: return "\\ul";
    }
}

// The words of a run of equal format, from \plain on.
QByteArray CharacterWords(const QTextCharFormat& format, const QString& words, const QTextDocument& document,
                          std::map<int, TRtfFont>& fonts, TColors& colors)
{
    // Ignorable groups that stood before the text, then the words.
    QByteArray out = format.property(RtfProperty::Groups).toString().toLatin1();
    out.append(Number("\\plain\\f", FontIndexOf(fonts, FamilyOf(format, document),
                                                  format.property(RtfProperty::FontIndex),
                                                  !format.fontFamilies().toStringList().isEmpty())));
    out.append(Number("\\fs", HalfPointsOf(format, document)));
    if (format.fontWeight() >= QFont::DemiBold)
        out.append("\\b");
    if (format.fontItalic())
        out.append("\\i");
    out.append(UnderlineWord(format));
    if (format.fontStrikeOut())
        out.append("\\strike");
    const QColor foreground = ColorOf(format.foreground());
    if (foreground.isValid())
        out.append(Number("\\cf", colors.IndexOf(foreground, true)));
    else if (format.hasProperty(RtfProperty::ColorReference))
        out.append(Number("\\cf", format.intProperty(RtfProperty::ColorReference)));
    const QColor background = ColorOf(format.background());
    if (background.isValid() && !format.boolProperty(RtfProperty::BackgroundKept))
        out.append(Number("\\highlight", colors.IndexOf(background)));
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        out.append("\\super");
    else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript)
        out.append("\\sub");
    const int raise = format.property(RtfProperty::Raise).toInt();
    if (raise > 0)
        out.append(Number("\\up", raise));
    else if (raise < 0)
        out.append(Number("\\dn", -raise));
    if (format.fontCapitalization() == QFont::SmallCaps)
        out.append("\\scaps");
    else if (format.fontCapitalization() == QFont::AllUppercase)
        out.append("\\caps");
    out.append(words.toLatin1());
    return out;
}
}

QByteArray WriteRtf(const QTextDocument& document)
{
    const TRtfTables read = RtfTablesOf(document);
    std::map<int, TRtfFont> fonts = read.Fonts;
    TColors colors{read.Colors};
    if (colors.Entries.empty())
        colors.Entries.push_back(QColor());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(RtfProperty::ColorReference))
                colors.LastKept = std::max(colors.LastKept,
                                           it.fragment().charFormat().intProperty(RtfProperty::ColorReference));
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        body.append(ParagraphWords(block.blockFormat()));
        // A list's number or bullet goes back into its group.
        const int markerEnd = ListMarkerEnd(block);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QByteArray words = CharacterWords(format, format.property(RtfProperty::CharacterWords).toString(),
                                                    document, fonts, colors);
            QString text = fragment.text();
            if (fragment.position() < markerEnd) {
                const QString marker = text.left(markerEnd - fragment.position());
                body.append("{\\" + format.property(RtfProperty::ListText).toString().toLatin1() + words + ' ');
                AppendEscaped(body, marker);
                body.append('}');
                text = text.mid(marker.size());
                if (text.isEmpty())
                    continue;
            }
            // A superscript run stands in a group of its own: some readers
            // hold a superscript's text until its group closes (as for a
            // footnote's mark), and \plain does not end it for them, so they
            // would lose the rest of the paragraph.
            const bool raised = format.verticalAlignment() == QTextCharFormat::AlignSuperScript;
            if (raised)
                body.append('{');
            body.append(words + ' ');
            AppendEscaped(body, text);
            if (raised)
                body.append('}');
        }
        body.append(block.blockFormat().property(RtfProperty::EndGroups).toString().toLatin1());
        if (block.next().isValid())
            body.append("\\par\r\n");
    }
    if (fonts.empty())
        FontIndexOf(fonts, FamilyOf(QTextCharFormat(), document), QVariant());

    // The code page as read (1252 when the text named none).
    QByteArray out = Number("{\\rtf1\\ansi\\ansicpg", read.CodePage) +
                     Number("\\deff", read.DefaultFont) + "{\\fonttbl";
    for (const auto& [index, font] : fonts) {
        out.append(Number("{\\f", index) + font.Words);
        // (A space ends the last word; none follows a group.)
        if (!font.Words.endsWith('}'))
            out.append(' ');
        AppendFontName(out, font.Name);
        out.append(font.AfterName + ";}");
    }
    out.append("}\r\n");
    if (colors.Entries.size() > 1 || !read.Colors.empty()) {
        out.append("{\\colortbl");
        for (const QColor& color : colors.Entries) {
            if (color.isValid())
                out.append(Number("\\red", color.red()) + Number("\\green", color.green()) +
                           Number("\\blue", color.blue()));
            out.append(';');
        }
        out.append("}\r\n");
    }
    if (!read.Preamble.isEmpty())
        out.append(read.Preamble + "\r\n");
    out.append("\\uc1");
    out.append(body);
    out.append("}\r\n");
    return out;
}
