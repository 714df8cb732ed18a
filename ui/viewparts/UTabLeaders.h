#pragma once
// Tab leaders of rich text as read (URtfFormat.h): the dots, hyphens or
// lines that fill the space a tab leaves before a stop with a leader
// ("Rent ........ 40.00"), which Qt's layout keeps no trace of. Found from
// the laid-out document and painted over it.
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>

class QPainter;
class QTextBlock;
class QTextDocument;

enum class TTabLeader { Dots, MiddleDots, Hyphens, Underline, ThickLine, Equals };

// One tab's leader: the space it fills (document coordinates), the text's
// baseline, font and colour (invalid: the painter's).
struct TTabLeaderSpan {
    TTabLeader Kind;
    qreal Left;
    qreal Right;
    qreal Baseline;
    QFont Font;
    QColor Color;
};

// The leaders of the tabs of a laid-out block.
QList<TTabLeaderSpan> TabLeadersOf(const QTextBlock& block);
// Paints the leaders of the blocks that meet visible (document coordinates)
// with a painter in document coordinates, in the painter's pen where the
// text has no colour of its own.
void PaintTabLeaders(QPainter& painter, const QTextDocument& document, const QRectF& visible);
