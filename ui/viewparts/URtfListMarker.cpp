/*
 * Finds where a list paragraph's marker ends and moves an empty insertion cursor past it.
 * ListMarkerEnd walks the block's leading fragments that carry ListText, stopping at their first
 * tab. PlaceAfterListMarker jumps to that end and takes the following fragment's format without
 * ListText, so typed text does not join the marker.
 */
#include "ui/viewparts/URtfListMarker.h"

#include "ui/viewparts/URtfFormat.h"

#include <QTextBlock>
#include <QTextCursor>

int ListMarkerEnd(const QTextBlock& block)
{
    int end = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.charFormat().hasProperty(RtfProperty::ListText))
            break;
        const qsizetype tab = fragment.text().indexOf(QLatin1Char('\t'));
        // A fragment at 10 with its tab at index 2 ends the marker at 13.
        if (tab >= 0)
            return fragment.position() + static_cast<int>(tab) + 1;
        // No tab yet: the marker so far runs to this fragment's end.
        end = fragment.position() + fragment.length();
    }
    return end;
}

bool PlaceAfterListMarker(QTextCursor& cursor)
{
    if (cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.block();
    const int end = ListMarkerEnd(block);
    // No marker, or the cursor already stands after it.
    if (end == block.position() || cursor.position() > end)
        return false;
    // The format of the paragraph's first character after the marker.
    QTextCharFormat format = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // The fragment starting at or spanning end; none when end is the block's end, so the
        // block's own format stays.
        if (fragment.position() <= end && end < fragment.position() + fragment.length()) {
            format = fragment.charFormat();
            break;
        }
    }
    format.clearProperty(RtfProperty::ListText);
    cursor.setPosition(end);
    cursor.setCharFormat(format);
    return true;
}
