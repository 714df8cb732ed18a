/*
 * Decides how much of an HTML value to lay out and with which note, spots decoded text that is
 * mostly control characters, and cuts a part before a tag.
 */
#include "ui/views/UHtmlShowChoice.h"

THtmlShowChoice ChooseHtmlShow(qint64 size, qint64 partBytes, qint64 wholeLimit)
{
    THtmlShowChoice choice;
    if (size <= wholeLimit) {
        choice.ShownBytes = size;
        return choice;
    }
    choice.ShownBytes = partBytes;
    const QString head = QStringLiteral("Only the first %1 of this %2 value are shown.")
                             .arg(SizeText(partBytes), SizeText(size));
    // This limit is fixed whatever the arguments, so a 3 MiB value above wholeLimit gets PartOnly.
    if (size <= HtmlShowAllLimit) {
        choice.Mode = THtmlShowMode::PartWithShowAll;
        choice.Note = head + QStringLiteral(" \"Show all\" lays out the whole value, which takes a while;"
                                            " the Text and Hex views show all of it at once.");
    } else {
        choice.Mode = THtmlShowMode::PartOnly;
        choice.Note = head + QStringLiteral(" It is too large to lay out as HTML; the Text and Hex views"
                                            " show all of it.");
    }
    return choice;
}

bool LooksLikeBinaryText(const QString& text)
{
    qsizetype controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 && !(u >= '\t' && u <= '\r') && u != 0x1B)
            ++controls;
    }
    // The test is more than one control in a hundred characters. 11 controls in 1000 characters
    // give 1100 > 1000, so true; 10 give false, and so does empty text.
    return controls * 100 > text.size();
}

QByteArray HtmlPartToShow(const QByteArray& bytes, const THtmlShowChoice& choice)
{
    if (choice.Mode == THtmlShowMode::Whole || choice.ShownBytes >= bytes.size())
        return bytes;
    QByteArray part = bytes.left(choice.ShownBytes);
    // With ShownBytes 262144, a last "<" at 200000 lies past 131072, so the part is cut there.
    // When there is no "<", the index is -1 and the part is kept.
    const qsizetype tag = part.lastIndexOf('<');
    if (tag >= part.size() / 2)
        part.truncate(tag);
    return part;
}
