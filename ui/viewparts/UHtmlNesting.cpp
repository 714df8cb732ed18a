/*
 * Estimates how much work an HTML reader would do nesting a text's elements, in one pass over the
 * text that keeps a stack of open elements. Tags are scanned by hand. Comments, declarations and
 * stray "<" are skipped. A start tag first closes the open elements its kind closes (KindOf's
 * table), then adds the current depth to the work, and is pushed unless it is void or self-closed.
 * An end tag pops back to its element. Element names are lowercased and given small ids on first
 * sight, so the stack and the open counts hold ints, not strings.
 */
#include "ui/viewparts/UHtmlNesting.h"

#include <QHash>
#include <QString>

#include <initializer_list>
#include <vector>

namespace {
// How an element nests: Group > 0 for an element whose end tag may be
// left out; Closes: the groups (bit 1 << group) of the open elements it
// closes when it opens, innermost first ("<tr>" closes an open cell and row).
struct TElementKind {
    bool Void = false;
    bool RawText = false;
    int Group = 0;
    unsigned Closes = 0;
};

// Groups start at 1. An element of group 0 (any name not in the table, such as <div>) has bit 0,
// which no Closes holds, so no opening tag closes it and the closing loop stops there: in
// "<p><div><p>" the second <p> leaves both open.
enum : int { Paragraph = 1, ListItem, Definition, Row, Cell, Option, Section, ColumnGroup };

constexpr unsigned Bits(std::initializer_list<int> groups)
{
    unsigned bits = 0;
    for (const int group : groups)
        bits |= 1u << group;
    return bits;
}

// The table is built once, on the first call. A name not in it gets a default TElementKind: not
// void, not raw text, group 0, closing nothing.
TElementKind KindOf(const QString& name)
{
    static const QHash<QString, TElementKind> kinds = [] {
        QHash<QString, TElementKind> table;
        for (const char* name : {"area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input",
                                 "isindex", "keygen", "link", "meta", "param", "source", "track", "wbr"})
            table.insert(QLatin1String(name), {true, false, 0});
        for (const char* name : {"script", "style", "textarea", "title", "xmp"})
            table.insert(QLatin1String(name), {false, true, 0});
        const struct {
            const char* Name;
            int Group;
            unsigned Closes;
        } optional[] = {
            {"p", Paragraph, Bits({Paragraph})},
            {"li", ListItem, Bits({Paragraph, ListItem})},
            {"dt", Definition, Bits({Paragraph, Definition})},
            {"dd", Definition, Bits({Paragraph, Definition})},
            {"tr", Row, Bits({Paragraph, Cell, Row})},
            {"td", Cell, Bits({Paragraph, Cell})},
            {"th", Cell, Bits({Paragraph, Cell})},
            {"option", Option, Bits({Option})},
            {"thead", Section, Bits({Paragraph, Cell, Row, Section})},
            {"tbody", Section, Bits({Paragraph, Cell, Row, Section})},
            {"tfoot", Section, Bits({Paragraph, Cell, Row, Section})},
            {"colgroup", ColumnGroup, Bits({ColumnGroup})},
        };
        for (const auto& element : optional)
            table.insert(QLatin1String(element.Name), {false, false, element.Group, element.Closes});
        return table;
    }();
    return kinds.value(name);
}

bool IsNameStart(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsNameChar(QChar c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u':' || c == u'_';
}

// One past the ">" that ends the tag whose name ends at from, over quoted
// attribute values; the text's end when there is none. selfClosed: "/>".
qsizetype TagEnd(QStringView html, qsizetype from, bool& selfClosed)
{
    selfClosed = false;
    for (qsizetype i = from; i < html.size(); ++i) {
        const QChar c = html[i];
        // A quote without its match runs to the end of the text, so the rest of the text counts as
        // one tag.
        if (c == u'"' || c == u'\'') {
            const qsizetype close = html.indexOf(c, i + 1);
            if (close < 0)
                return html.size();
            i = close;
        } else if (c == u'>') {
            // For "<br/>" the name ends at the "/", the ">" follows it, and selfClosed is true.
            selfClosed = i > from && html[i - 1] == u'/';
            return i + 1;
        }
    }
    return html.size();
}
}  // namespace

qint64 HtmlReadingWork(QStringView html, qint64 limit)
{
    QHash<QString, int> ids;            // element names, lower case
    std::vector<int> groups;            // by id
    std::vector<int> openCount;         // by id: how many are open
    std::vector<int> open;              // the ids open, innermost last
    qint64 work = 0;
    qsizetype i = 0;
    // The work can end past limit, because the loop only stops after the element that passed it.
    while (i < html.size() && work <= limit) {
        i = html.indexOf(u'<', i);
        if (i < 0)
            break;
        // A comment with no "-->" hides the rest of the text.
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? html.size() : end + 3;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == u'/';
        qsizetype nameEnd = i + (closing ? 2 : 1);
        if (nameEnd >= html.size() || !IsNameStart(html[nameEnd])) {
            // A declaration or instruction ("<!DOCTYPE", "<?xml"), or a "<" of the text.
            if (nameEnd < html.size() && (html[nameEnd] == u'!' || html[nameEnd] == u'?')) {
                const qsizetype end = html.indexOf(u'>', nameEnd);
                i = end < 0 ? html.size() : end + 1;
            } else {
                // A "<" that does not start a tag name (as in "a < b" or "</>") is text, so the
                // scan moves on one character.
                ++i;
            }
            continue;
        }
        const qsizetype nameStart = nameEnd;
        while (nameEnd < html.size() && IsNameChar(html[nameEnd]))
            ++nameEnd;
        const QString name = html.mid(nameStart, nameEnd - nameStart).toString().toLower();
        bool selfClosed = false;
        i = TagEnd(html, nameEnd, selfClosed);
        const TElementKind kind = KindOf(name);
        auto found = ids.constFind(name);
        // Ids are handed out in order, so they index groups and openCount directly.
        if (found == ids.constEnd()) {
            found = ids.insert(name, static_cast<int>(groups.size()));
            groups.push_back(kind.Group);
            openCount.push_back(0);
        }
        const int id = *found;
        if (closing) {
            // An end tag whose element is not open is passed over. Otherwise the loop also pops
            // everything opened inside it, and it ends because openCount proves the element is on
            // the stack: "<div><b><i></div>" closes i, b and div.
            if (openCount[id] > 0) {
                int popped = -1;
                while (popped != id) {
                    popped = open.back();
                    open.pop_back();
                    --openCount[popped];
                }
            }
            continue;
        }
        // Implicit closing works from the innermost element outward and stops at the first one not
        // in Closes: with table, tr and td open, "<tr>" pops td and tr and stops at table.
        while (!open.empty() && (kind.Closes >> groups[open.back()] & 1u) != 0) {
            --openCount[open.back()];
            open.pop_back();
        }
        // The work is the depth around the element, counted for void elements too: three nested
        // <div> count 0 + 1 + 2 = 3.
        work += static_cast<qint64>(open.size());
        if (kind.Void || selfClosed)
            continue;
        open.push_back(id);
        ++openCount[id];
        if (kind.RawText) {
            // Its text up to its end tag holds no elements.
            const qsizetype end = html.indexOf(QString(QLatin1String("</") + name), i, Qt::CaseInsensitive);
            // i stops at the "</", so the next pass reads the end tag and pops the element. With
            // no end tag, the rest of the text is skipped.
            i = end < 0 ? html.size() : end;
        }
    }
    return work;
}
