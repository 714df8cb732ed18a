#include "ui/viewparts/URtfWriter.h"

#include "ui/viewparts/URtfFormat.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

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
        // A number the table lacked when read stays as it was.
        if (read == fonts.end() && !hasFamily)
            return readIndex.toInt();
    }
    for (const auto& [index, font] : fonts)
        if (font.Name == family)
            return index;
    const int index = fonts.empty() ? 0 : fonts.rbegin()->first + 1;
    fonts[index] = TRtfFont{family, QByteArrayLiteral("\\fnil\\fcharset0")};
    return index;
}

// The colour table as read (entry 0 the automatic colour when it was
// empty), with the colours the text adds after it.
int ColorIndexOf(std::vector<QColor>& colors, const QColor& color, bool entryZero = false)
{
    // Entry 0 is the text's colour when the table gives it one.
    for (size_t i = entryZero ? 0 : 1; i < colors.size(); ++i)
        if (colors[i].isValid() && colors[i].rgb() == color.rgb())
            return static_cast<int>(i);
    colors.push_back(color);
    return static_cast<int>(colors.size() - 1);
}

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
                          std::map<int, TRtfFont>& fonts, std::vector<QColor>& colors)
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
        out.append(Number("\\cf", ColorIndexOf(colors, foreground, true)));
    const QColor background = ColorOf(format.background());
    if (background.isValid() && !format.boolProperty(RtfProperty::BackgroundKept))
        out.append(Number("\\highlight", ColorIndexOf(colors, background)));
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
    std::vector<QColor> colors = read.Colors;
    if (colors.empty())
        colors.push_back(QColor());
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        body.append(ParagraphWords(block.blockFormat()));
        // A list's number or bullet goes back into its group: the block's
        // first characters read from one, up to its first tab. Text typed
        // after them takes their format but is the paragraph's own.
        bool inListText = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QByteArray words = CharacterWords(format, format.property(RtfProperty::CharacterWords).toString(),
                                                    document, fonts, colors);
            const QString listWord = format.property(RtfProperty::ListText).toString();
            QString text = fragment.text();
            inListText = inListText && !listWord.isEmpty();
            if (inListText) {
                const qsizetype tab = text.indexOf(QLatin1Char('\t'));
                const QString marker = tab < 0 ? text : text.left(tab + 1);
                body.append("{\\" + listWord.toLatin1() + words + ' ');
                AppendEscaped(body, marker);
                body.append('}');
                text = text.mid(marker.size());
                inListText = tab < 0;
                if (text.isEmpty())
                    continue;
            }
            body.append(words + ' ');
            AppendEscaped(body, text);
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
        out.append(Number("{\\f", index) + font.Words + ' ');
        AppendFontName(out, font.Name);
        out.append(";}");
    }
    out.append("}\r\n");
    if (colors.size() > 1 || !read.Colors.empty()) {
        out.append("{\\colortbl");
        for (const QColor& color : colors) {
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
