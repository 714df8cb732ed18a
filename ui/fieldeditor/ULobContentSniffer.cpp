#include "ui/fieldeditor/ULobContentSniffer.h"

#include "core/UStringUtils.h"
#include "ui/viewparts/UPictureDecoder.h"

#include <QBuffer>
#include <QImageReader>

#include <string>

namespace {
std::string Head(const QByteArray& bytes, int count)
{
    return std::string(bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), count)));
}

// A UTF-8 text may begin with a byte-order mark; what it holds follows.
QByteArray AfterUtf8Bom(const QByteArray& bytes)
{
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
}
}

bool IsRtfContent(const QByteArray& bytes)
{
    return bytes.size() >= 10 && StrContains(Head(bytes, 10), "rtf");
}

bool IsJsonContent(const QByteArray& value)
{
    const QByteArray bytes = AfterUtf8Bom(value);
    if (bytes.isEmpty())
        return false;
    if (bytes.front() == '[')
        return true;
    return bytes.front() == '{' && !StrContains(Head(bytes, 10), "rtf");
}

bool IsXmlContent(const QByteArray& bytes)
{
    return IsXmlContent(bytes, bytes.right(100));
}

bool IsXmlContent(const QByteArray& value, const QByteArray& tailBytes)
{
    const QByteArray head = AfterUtf8Bom(value);
    if (head.size() < 5)
        return false;
    if (LowerCaseAscii(Head(head, 5)) == "<?xml")
        return true;
    const std::string tail = Head(tailBytes.right(100), 100);
    std::string lastLine = TrimText(tail);
    // The last line, whatever ends the lines before it (CR LF, LF or CR).
    const size_t lineEnd = lastLine.find_last_of("\r\n");
    if (lineEnd != std::string::npos)
        lastLine = lastLine.substr(lineEnd + 1);
    lastLine = TrimText(lastLine);
    return lastLine.size() >= 3 && lastLine.compare(0, 2, "</") == 0 && lastLine.back() == '>';
}

bool IsHtmlContent(const QByteArray& value)
{
    const QByteArray bytes = AfterUtf8Bom(value);
    if (bytes.size() < 20)
        return false;
    const std::string lower = LowerCaseAscii(Head(bytes, 20));
    return lower.compare(0, 5, "<html") == 0 || lower.compare(0, 14, "<!doctype html") == 0;
}

bool LooksLikeText(const QByteArray& head, bool isWhole)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.constData());
    const qsizetype size = head.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c < 0x80) {
            if (c < 0x20 && !(c >= '\t' && c <= '\r') && c != 0x1B)
                return false;
            ++i;
            continue;
        }
        int more;
        unsigned int code;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= size) {
            // Cut at the end of the head: the rest follows in the value.
            if (isWhole)
                return false;
            for (qsizetype j = i + 1; j < size; ++j)
                if ((bytes[j] & 0xC0) != 0x80)
                    return false;
            return true;
        }
        for (int j = 1; j <= more; ++j) {
            if ((bytes[i + j] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (bytes[i + j] & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        static const unsigned int least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
        i += 1 + more;
    }
    return true;
}

bool IsPictureHeader(const QByteArray& head, bool isWhole)
{
    if (head.isEmpty())
        return false;
    QByteArray bytes = head;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead())
        return false;
    const QByteArray format = reader.format();
    // An SVG tells its size only once the whole drawing is parsed: its first
    // element decides here (the SVG reader takes any XML document, so it must
    // be <svg>), and the Image view judges the rest.
    if (IsDrawnFormat(format))
        return StartsLikeSvg(head);
    if (reader.size().isValid())
        return true;
    if (isWhole)
        return false;
    // Only where the size may lie past the sample: a JPEG's frame after large
    // metadata, a TIFF's directory at its end. Elsewhere a reader that claims
    // the bytes but tells no size was misled (random bytes beginning "P5").
    return format == "jpeg" || format == "tiff";
}
