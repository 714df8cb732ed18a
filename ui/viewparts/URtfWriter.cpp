#include "ui/viewparts/URtfWriter.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFragment>

#include <cmath>
#include <vector>

namespace {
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
        } else if (unit < 0x20) {
            // Other control characters as the bytes they are.
            static const char Hex[] = "0123456789abcdef";
            out.append("\\'");
            out.append(Hex[unit >> 4]);
            out.append(Hex[unit & 0xF]);
        } else if (unit < 0x80) {
            out.append(static_cast<char>(unit));
        } else {
            const int signedUnit = unit > 32767 ? static_cast<int>(unit) - 65536 : static_cast<int>(unit);
            out.append("\\u");
            out.append(QByteArray::number(signedUnit));
            out.append('?');
        }
    }
}

QString FamilyOf(const QTextCharFormat& format, const QTextDocument& document)
{
    const QStringList families = format.fontFamilies().toStringList();
    QString family = families.isEmpty() ? QString() : families.first();
    if (family.isEmpty())
        family = document.defaultFont().family();
    family.remove(';');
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

template <typename T>
int IndexOf(std::vector<T>& list, const T& value)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == value)
            return static_cast<int>(i);
    list.push_back(value);
    return static_cast<int>(list.size() - 1);
}

QColor ColorOf(const QBrush& brush)
{
    return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}
}

QByteArray WriteRtf(const QTextDocument& document)
{
    std::vector<QString> fonts;
    std::vector<QRgb> colors;  // table entries from 1
    QByteArray body;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        body.append("\\pard");
        switch (block.blockFormat().alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter: body.append("\\qc"); break;
        case Qt::AlignRight: body.append("\\qr"); break;
        case Qt::AlignJustify: body.append("\\qj"); break;
        default: break;
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || fragment.text().isEmpty())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            body.append("\\plain\\f");
            body.append(QByteArray::number(IndexOf(fonts, FamilyOf(format, document))));
            body.append("\\fs");
            body.append(QByteArray::number(HalfPointsOf(format, document)));
            if (format.fontWeight() >= QFont::DemiBold)
                body.append("\\b");
            if (format.fontItalic())
                body.append("\\i");
            if (format.fontUnderline())
                body.append("\\ul");
            if (format.fontStrikeOut())
                body.append("\\strike");
            const QColor foreground = ColorOf(format.foreground());
            if (foreground.isValid()) {
                body.append("\\cf");
                body.append(QByteArray::number(IndexOf(colors, foreground.rgb()) + 1));
            }
            const QColor background = ColorOf(format.background());
            if (background.isValid()) {
                body.append("\\highlight");
                body.append(QByteArray::number(IndexOf(colors, background.rgb()) + 1));
            }
            body.append(' ');
            AppendEscaped(body, fragment.text());
        }
        if (block.next().isValid())
            body.append("\\par\r\n");
    }
    if (fonts.empty())
        fonts.push_back(FamilyOf(QTextCharFormat(), document));

    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    for (size_t i = 0; i < fonts.size(); ++i) {
        out.append("{\\f");
        out.append(QByteArray::number(static_cast<int>(i)));
        out.append("\\fnil\\fcharset0 ");
        AppendEscaped(out, fonts[i]);
        out.append(";}");
    }
    out.append("}\r\n");
    if (!colors.empty()) {
        out.append("{\\colortbl ;");
        for (const QRgb rgb : colors) {
            out.append("\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) +
                       "\\blue" + QByteArray::number(qBlue(rgb)) + ";");
        }
        out.append("}\r\n");
    }
    out.append("\\uc1");
    out.append(body);
    out.append("}\r\n");
    return out;
}
