/*
 * Decides whether a byte value can be edited as text without changing its bytes, and plans what a
 * text view shows. DecodeExactText accepts only UTF-8 without NUL bytes that re-encodes to exactly
 * the same bytes and uses one kind of line end; it turns that line end into LF, and
 * EncodeExactText restores it. PlanTextShowing adds size limits, text marked as a wide encoding by
 * its byte-order mark, and an editor that keeps line ends on top of that check. The note helpers
 * name which views can edit a value that is shown read-only.
 */
#include "ui/views/UExactText.h"

#include <QStringDecoder>

// A CR directly followed by LF counts once, as CR LF; for example, "a\r\nb\nc" sets both crLf and
// lf and gives Mixed.
TLineEnds DetectLineEnds(const QByteArray& bytes)
{
    bool crLf = false;
    bool lf = false;
    bool cr = false;
    const qsizetype size = bytes.size();
    const char* data = bytes.constData();
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == '\r') {
            if (i + 1 < size && data[i + 1] == '\n') {
                crLf = true;
                ++i;
            } else {
                cr = true;
            }
        } else if (data[i] == '\n') {
            lf = true;
        }
    }
    const int kinds = int(crLf) + int(lf) + int(cr);
    if (kinds == 0)
        return TLineEnds::None;
    if (kinds > 1)
        return TLineEnds::Mixed;
    return crLf ? TLineEnds::CrLf : (lf ? TLineEnds::Lf : TLineEnds::Cr);
}

QByteArray LineBreakOf(TLineEnds ends)
{
    switch (ends) {
    case TLineEnds::CrLf: return QByteArrayLiteral("\r\n");
    case TLineEnds::Cr: return QByteArrayLiteral("\r");
    // None and Mixed fall back to LF.
    default: return QByteArrayLiteral("\n");
    }
}

bool DecodeUtf8(const QByteArray& bytes, QString& text)
{
    // ConvertInitialBom keeps a leading byte-order mark as U+FEFF in the text, so the re-encoding
    // below gives it back and the round trip holds.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    text = decoder.decode(bytes);
    // Round-trip check: the decode must report no error, and the text must re-encode to exactly
    // the same bytes.
    return !decoder.hasError() && text.toUtf8() == bytes;
}

std::optional<QStringConverter::Encoding> WideTextEncoding(const QByteArray& bytes)
{
    const std::optional<QStringConverter::Encoding> named = QStringConverter::encodingForData(bytes);
    // UTF-8, with or without a mark, is left to the UTF-8 path; bytes with no mark give no
    // encoding.
    if (!named || *named == QStringConverter::Utf8)
        return std::nullopt;
    return named;
}

namespace {
// Text in the encoding named (its byte-order mark dropped); a character cut
// at the end of the bytes is left out.
QString DecodeWide(const QByteArray& bytes, QStringConverter::Encoding encoding, bool oneLineEnd)
{
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    // CR LF is replaced first, then each lone CR, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
    if (oneLineEnd) {
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}
}

TExactText DecodeExactText(const QByteArray& bytes)
{
    TExactText result;
    // NUL bytes are refused before decoding is tried.
    if (bytes.contains('\0')) {
        result.Problem = QStringLiteral("The value holds NUL bytes");
        return result;
    }
    QString text;
    if (!DecodeUtf8(bytes, text)) {
        result.Problem = QStringLiteral("The value is not valid UTF-8 text");
        return result;
    }
    const TLineEnds ends = DetectLineEnds(bytes);
    if (ends == TLineEnds::Mixed) {
        result.Problem = QStringLiteral("The value mixes line ends (CR LF, LF, CR)");
        result.MixedLineEnds = true;
        // The text is kept even though it is not exact, so an editor that keeps line ends can
        // still show it.
        result.Text = text;
        return result;
    }
    result.LineBreak = LineBreakOf(ends);
    // Each line end becomes LF; result.LineBreak records which kind the value used, so
    // EncodeExactText can restore it.
    if (ends == TLineEnds::CrLf)
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    else if (ends == TLineEnds::Cr)
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    result.Text = text;
    return result;
}

QByteArray EncodeExactText(const QString& text, const QByteArray& lineBreak)
{
    QByteArray bytes = text.toUtf8();
    // Every LF becomes the value's line break: with "\r\n", "a\nb" gives "a\r\nb".
    if (lineBreak != "\n")
        bytes.replace('\n', lineBreak);
    return bytes;
}

QByteArray LeadingPart(const QByteArray& bytes, qsizetype maxBytes)
{
    if (bytes.size() <= maxBytes)
        return bytes;
    qsizetype end = maxBytes;
    // The search starts at end - 1, so the LF lies inside the first maxBytes. An LF in the second
    // half is used: with maxBytes 100 and an LF at index 70, 71 bytes are kept.
    const qsizetype lastBreak = bytes.lastIndexOf('\n', end - 1);
    if (lastBreak >= maxBytes / 2) {
        end = lastBreak + 1;
    } else {
        // Back off over continuation bytes to the start of a sequence.
        qsizetype start = end;
        // bytes[end] is the first byte left out; walking back while the byte is a continuation
        // byte (10xxxxxx) stops on the lead byte, which is cut off with its whole sequence. The
        // loop takes at most three steps.
        while (start > 0 && start > end - 4 && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80)
            --start;
        end = start;
    }
    return bytes.left(end);
}

QString SizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    // Rounded to the nearest KiB: 1536 bytes gives "2 KiB", while 1023 bytes gives "1023 bytes".
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KiB").arg((bytes + 512) / 1024);
    // One decimal: 1572864 bytes gives "1.5 MiB".
    return QStringLiteral("%1 MiB").arg(QString::number(static_cast<double>(bytes) / (1024.0 * 1024.0), 'f', 1));
}

TTextShowing PlanTextShowing(const QByteArray& bytes, bool showAll, const QString& viewName, bool keepsLineEnds,
                             qint64 valueSize)
{
    TTextShowing showing;
    // A negative valueSize means bytes is the whole value; otherwise bytes may be only the head of
    // a larger value.
    const qint64 size = valueSize < 0 ? bytes.size() : valueSize;
    const std::optional<QStringConverter::Encoding> wide = WideTextEncoding(bytes);
    // Over WholeTextLimit only a part is shown, unless Show all was asked for and the value is
    // within ShowAllLimit.
    if (size > WholeTextLimit && !(showAll && size <= ShowAllLimit)) {
        // Wide text is cut at PartTextSize bytes; UTF-8 is cut by LeadingPart so that it ends on a
        // line or character boundary.
        const QByteArray part = wide ? bytes.left(PartTextSize) : LeadingPart(bytes, PartTextSize);
        showing.Text = wide ? DecodeWide(part, *wide, !keepsLineEnds) : QString::fromUtf8(part);
        showing.Part = true;
        showing.OfferShowAll = size <= ShowAllLimit;
        showing.Note = QStringLiteral("The %1 view shows the first %2 of %3, read-only; ")
                           .arg(viewName, SizeText(part.size()), SizeText(size)) +
                       (showing.OfferShowAll ? QStringLiteral("Show all loads the whole value.")
                                             : QStringLiteral("the Hex view shows all of it."));
        return showing;
    }
    if (wide) {
        // Its characters, read-only: written back they would be UTF-8.
        showing.Text = DecodeWide(bytes, *wide, !keepsLineEnds);
        showing.Note = ReadOnlyTextNote(QStringLiteral("The value is %1 text, as its byte-order mark says")
                                            .arg(QLatin1String(QStringConverter::nameForEncoding(*wide))),
                                        viewName, bytes);
        return showing;
    }
    TExactText exact = DecodeExactText(bytes);
    if (keepsLineEnds && (exact.IsExact() || exact.MixedLineEnds)) {
        // The editor keeps each line's end: the text goes in as it is, and
        // new lines get the value's first kind of line end.
        DecodeUtf8(bytes, exact.Text);
        exact.Problem.clear();
        const qsizetype crLf = bytes.indexOf("\r\n");
        const qsizetype lf = bytes.indexOf('\n');
        const qsizetype cr = bytes.indexOf('\r');
        // The first line end decides. For example, "a\rb\r\nc" gives CR: the first CR, at index 1,
        // is not the start of the first CR LF, at index 3, and it comes before the first LF.
        if (cr >= 0 && cr == crLf && crLf + 1 == lf)
            exact.LineBreak = "\r\n";
        else if (cr >= 0 && (lf < 0 || cr < lf))
            exact.LineBreak = "\r";
        else
            exact.LineBreak = "\n";
    }
    // An editor that does not keep line ends cannot hold U+2029, U+FDD0, U+FDD1 or a CR, so such
    // text is shown read-only.
    if (exact.IsExact() && !keepsLineEnds && !PlainEditorKeeps(exact.Text))
        exact.Problem = CannotKeepProblem(viewName);
    if (!exact.IsExact()) {
        // When DecodeExactText returned no text, as for NUL bytes or invalid UTF-8, the bytes are
        // decoded loosely for showing.
        showing.Text = exact.MixedLineEnds || !exact.Text.isEmpty() ? exact.Text : QString::fromUtf8(bytes);
        showing.Note = ReadOnlyTextNote(exact.Problem, viewName, bytes);
        return showing;
    }
    showing.Text = exact.Text;
    showing.LineBreak = exact.LineBreak;
    showing.Exact = true;
    return showing;
}

bool PlainEditorKeeps(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == QChar::ParagraphSeparator || u == 0xFDD0 || u == 0xFDD1 || u == '\r')
            return false;
    }
    return true;
}

QStringList ViewsEditingText(const QByteArray& bytes)
{
    QStringList views;
    // No view edits a value over ShowAllLimit.
    if (bytes.size() > ShowAllLimit)
        return views;
    const TExactText exact = DecodeExactText(bytes);
    if (!exact.IsExact() && !exact.MixedLineEnds)
        return views;
    // Text is offered only when it keeps every character; Xml and JSON also take text with mixed
    // line ends.
    if (exact.IsExact() && PlainEditorKeeps(exact.Text))
        views << QStringLiteral("Text");
    views << QStringLiteral("Xml") << QStringLiteral("JSON");
    return views;
}

QString WhoEditsText(const QByteArray& bytes, const QString& viewName)
{
    QStringList views = ViewsEditingText(bytes);
    // The source editors stand or fall together: one of them never names the other.
    const bool source = viewName == QLatin1String("Xml") || viewName == QLatin1String("JSON");
    // Removes the asking view and, for a source editor, its sibling source editor too.
    views.removeIf([&](const QString& view) {
        return view == viewName || (source && (view == QLatin1String("Xml") || view == QLatin1String("JSON")));
    });
    if (views.isEmpty())
        return QStringLiteral("no view edits it (Load from file replaces it; Save to file keeps its bytes).");
    // A value over WholeTextLimit is first shown only in part, so editing it needs Show all.
    const QString afterShowAll = bytes.size() > WholeTextLimit ? QStringLiteral(" after Show all") : QString();
    // When Text remains it is the only view named, even if Xml and JSON remain as well.
    if (views.first() == QLatin1String("Text"))
        return QStringLiteral("the Text view edits it%1.").arg(afterShowAll);
    return QStringLiteral("the %1 views edit it%2.").arg(views.join(QStringLiteral(" and ")), afterShowAll);
}

QString CannotKeepProblem(const QString& viewName)
{
    return QStringLiteral("The value holds characters the %1 view cannot keep").arg(viewName);
}

QString ReadOnlyTextNote(const QString& problem, const QString& viewName, const QByteArray& bytes)
{
    // For example, for invalid UTF-8 in the Text view: "The value is not valid UTF-8 text: the
    // Text view shows it read-only; no view edits it (Load from file replaces it; Save to file
    // keeps its bytes)."
    return problem + QStringLiteral(": the %1 view shows it read-only; ").arg(viewName) + WhoEditsText(bytes, viewName);
}
