#pragma once
// How much of an HTML value the view lays out at once. Layout time grows
// with the text, so a large value shows its first part with a note; up to
// a size that still lays out in a few seconds the user may ask for all of
// it, beyond that the note names the views that show the whole value.
#include "ui/views/UExactText.h"

#include <QByteArray>
#include <QString>

inline constexpr qint64 HtmlWholeLimit = 256 * 1024;         // shown whole up to this
inline constexpr qint64 HtmlPartBytes = 256 * 1024;          // the first part shown above it
inline constexpr qint64 HtmlShowAllLimit = 2 * 1024 * 1024;  // "Show all" offered up to this
// A value that is no text is shown whole only up to this, else its first
// part of this size (binary bytes lay out as one long paragraph of odd
// characters, several times slower than markup).
inline constexpr qint64 HtmlNoTextPartBytes = 16 * 1024;

enum class THtmlShowMode { Whole, PartWithShowAll, PartOnly };

struct THtmlShowChoice {
    THtmlShowMode Mode = THtmlShowMode::Whole;
    qint64 ShownBytes = 0;  // bytes of the value laid out
    QString Note;           // empty when the whole value is shown
};

// partBytes: the first part shown above wholeLimit.
THtmlShowChoice ChooseHtmlShow(qint64 size, qint64 partBytes = HtmlPartBytes, qint64 wholeLimit = HtmlWholeLimit);
// True when decoded text holds more than one control character (other than
// TAB, LF, VT, FF, CR and ESC) in a hundred: binary bytes, no markup.
bool LooksLikeBinaryText(const QString& text);
// The part of the bytes to lay out: all of them, or the first ShownBytes,
// cut before the last "<" of its second half so that no tag is cut.
QByteArray HtmlPartToShow(const QByteArray& bytes, const THtmlShowChoice& choice);
