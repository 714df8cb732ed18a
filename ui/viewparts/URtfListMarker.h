#pragma once
// A list paragraph's number or bullet as read (RtfProperty::ListText): text
// at the paragraph's start, up to and including its first tab, that the
// writer puts back into its {\listtext} group. Readers that number lists
// themselves drop that group, and the font of a bullet is often a symbol
// font, so what the user types belongs after the marker, in the format of
// the paragraph's own text.
class QTextBlock;
class QTextCursor;

// The position just past block's marker; the block's start when it has none.
int ListMarkerEnd(const QTextBlock& block);

// For text about to be inserted at cursor: an insertion point inside a
// marker, or right after it, moves to the marker's end and takes the format
// of the paragraph's text there (of the paragraph itself when it has none
// yet). False, and cursor unchanged, when it has a selection or stands in no
// marker.
bool PlaceAfterListMarker(QTextCursor& cursor);
