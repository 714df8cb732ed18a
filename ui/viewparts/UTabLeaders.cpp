/*
 * Finds and paints the leaders (dots, hyphens, lines and so on) that fill the gap of a tab in
 * blocks read from RTF. LeaderStops pairs the leader words kept in a block's RtfProperty::TabStops
 * text with the tx stops they come before. TabLeadersOf matches each laid-out tab character to the
 * stop it reaches and gives a span with its ends, baseline, font and colour. PaintTabLeaders walks
 * the blocks in view and draws those spans. Positions come from each block's current layout, so a
 * tab with no laid-out line is skipped.
 */
#include "ui/viewparts/UTabLeaders.h"

#include "ui/viewparts/URtfFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {
// The leader a tab word sets; false when word sets none.
bool LeaderOfWord(const QString& word, TTabLeader& leader)
{
    // The six RTF leader words; any other word leaves leader as it was.
    static const std::pair<const char*, TTabLeader> Words[] = {
        {"tldot", TTabLeader::Dots},          {"tlmdot", TTabLeader::MiddleDots}, {"tlhyph", TTabLeader::Hyphens},
        {"tlul", TTabLeader::Underline},      {"tlth", TTabLeader::ThickLine},    {"tleq", TTabLeader::Equals},
    };
    for (const auto& [name, kind] : Words)
        if (word == QLatin1String(name)) {
            leader = kind;
            return true;
        }
    return false;
}

// The stops with a leader, in pixels from where the first line starts, as
// the reader gives them to the layout.
std::vector<std::pair<qreal, TTabLeader>> LeaderStops(const QTextBlockFormat& format)
{
    std::vector<std::pair<qreal, TTabLeader>> stops;
    const QString words = format.property(RtfProperty::TabStops).toString();
    // Matches each word with its optional signed number: "\tx1440" gives "tx" and "1440". Text
    // between words is passed over.
    static const QRegularExpression Word(QStringLiteral("\\\\([a-z]+)(-?\\d+)?"));
    TTabLeader leader = TTabLeader::Dots;
    bool hasLeader = false;
    for (auto it = Word.globalMatch(words); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString word = match.captured(1);
        // A leader word holds only for the next tx or tb: "\tldot\tx100\tx200" gives a stop at the
        // first only, since hasLeader is cleared after each.
        if (LeaderOfWord(word, leader)) {
            hasLeader = true;
        } else if (word == QLatin1String("tx") || word == QLatin1String("tb")) {
            // A bar tab (tb) uses up a pending leader but makes no stop. The twips become pixels
            // from where the first line starts, by taking off the block's margin and first-line
            // indent.
            if (word == QLatin1String("tx") && hasLeader)
                stops.emplace_back(match.captured(2).toDouble() / TwipsPerPixel - format.leftMargin() -
                                       format.textIndent(),
                                   leader);
            hasLeader = false;
        }
    }
    return stops;
}
}

QList<TTabLeaderSpan> TabLeadersOf(const QTextBlock& block)
{
    QList<TTabLeaderSpan> spans;
    const QTextLayout* layout = block.layout();
    const QTextBlockFormat format = block.blockFormat();
    // Without a layout or kept tab words there is nothing to find: the list stays empty.
    if (!layout || !format.hasProperty(RtfProperty::TabStops))
        return spans;
    const auto leaders = LeaderStops(format);
    if (leaders.empty())
        return spans;
    QList<qreal> stops;
    for (const QTextOption::Tab& tab : format.tabPositions())
        stops.append(tab.position);
    // Sorted so that the first stop find_if meets past a tab's start is the nearest one.
    std::sort(stops.begin(), stops.end());
    const QString text = block.text();
    const QPointF origin = layout->position();
    for (qsizetype i = text.indexOf(QLatin1Char('\t')); i >= 0; i = text.indexOf(QLatin1Char('\t'), i + 1)) {
        const QTextLine line = layout->lineForTextPosition(static_cast<int>(i));
        if (!line.isValid())
            continue;
        const qreal left = line.cursorToX(static_cast<int>(i));
        const qreal right = line.cursorToX(static_cast<int>(i + 1));
        // A tab narrower than a pixel leaves no room for a leader.
        if (right - left < 1)
            continue;
        // The stop the tab goes to: the first one past where it starts.
        const qreal from = left - layout->lineAt(0).x();
        // The 0.01 margin sends a tab that starts right on a stop on to the next one.
        const auto stop = std::find_if(stops.begin(), stops.end(), [&](qreal s) { return s > from + 0.01; });
        if (stop == stops.end())
            continue;
        // Only stops that came after a leader word draw one; positions are matched within 0.01
        // pixels.
        const auto leader = std::find_if(leaders.begin(), leaders.end(),
                                         [&](const auto& l) { return std::abs(l.first - *stop) < 0.01; });
        if (leader == leaders.end())
            continue;
        QTextCursor at(block);
        // The cursor sits just after the tab, so charFormat gives the tab's own format, whose font
        // and colour the leader takes.
        at.setPosition(block.position() + static_cast<int>(i) + 1);
        const QTextCharFormat character = at.charFormat();
        // Ends are the layout's position plus the line's cursor x; the baseline is the line's top
        // plus its ascent. No brush gives an invalid colour, and then the painter's pen is kept.
        spans.append(TTabLeaderSpan{leader->second, origin.x() + left, origin.x() + right,
                                    origin.y() + line.y() + line.ascent(), character.font(),
                                    character.foreground().style() == Qt::NoBrush ? QColor()
                                                                                  : character.foreground().color()});
    }
    return spans;
}

void PaintTabLeaders(QPainter& painter, const QTextDocument& document, const QRectF& visible)
{
    // From the block at the top of what is shown to the one at its bottom.
    const int top = document.documentLayout()->hitTest(QPointF(0, visible.top()), Qt::FuzzyHit);
    QTextBlock first = document.findBlock(std::max(0, top));
    for (QTextBlock block = first.isValid() ? first : document.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = document.documentLayout()->blockBoundingRect(block);
        // Blocks follow in layout order, so once one starts below the view none after it can be
        // seen.
        if (bounds.top() > visible.bottom())
            break;
        if (!block.isVisible() || !block.blockFormat().hasProperty(RtfProperty::TabStops) ||
            !bounds.intersects(visible))
            continue;
        for (const TTabLeaderSpan& span : TabLeadersOf(block)) {
            // save and restore keep each span's font and pen from reaching the next span or the
            // caller; the skip below restores too.
            painter.save();
            painter.setFont(span.Font);
            if (span.Color.isValid())
                painter.setPen(span.Color);
            const QFontMetricsF metrics(span.Font);
            // A little space each side, as word processors leave it.
            const qreal gap = metrics.horizontalAdvance(QLatin1Char(' ')) / 2;
            const qreal left = span.Left + gap;
            const qreal right = span.Right - gap;
            // A gap no wider than a space leaves nothing to draw.
            if (right <= left) {
                painter.restore();
                continue;
            }
            if (span.Kind == TTabLeader::Underline || span.Kind == TTabLeader::ThickLine) {
                QPen pen = painter.pen();
                // A thick line is twice the font's line width, 2 pixels at least; a plain one is 1
                // at least.
                pen.setWidthF(span.Kind == TTabLeader::ThickLine ? std::max(2.0, metrics.lineWidth() * 2)
                                                                 : std::max(1.0, metrics.lineWidth()));
                painter.setPen(pen);
                const qreal y = span.Baseline + metrics.underlinePos();
                painter.drawLine(QPointF(left, y), QPointF(right, y));
            } else {
                const QChar mark = span.Kind == TTabLeader::Dots         ? QLatin1Char('.')
                                   : span.Kind == TTabLeader::MiddleDots ? QChar(0x00B7)
                                   : span.Kind == TTabLeader::Hyphens    ? QLatin1Char('-')
                                                                         : QLatin1Char('=');
                // At least 1, so a mark of zero width cannot stall the loop. With left 13, step 4
                // and right 30, marks go at 16, 20 and 24; 28 is left out, as 28 + 4 passes 30.
                const qreal step = std::max(1.0, metrics.horizontalAdvance(mark));
                // On a grid of the mark's width, so that leaders line up.
                for (qreal x = std::ceil(left / step) * step; x + step <= right; x += step)
                    painter.drawText(QPointF(x, span.Baseline), QString(mark));
            }
            painter.restore();
        }
    }
}
