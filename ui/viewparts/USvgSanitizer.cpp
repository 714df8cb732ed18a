#include "ui/viewparts/USvgSanitizer.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>

namespace {
constexpr qint64 BytesPerPixel = 4;
// What StartsLikeSvg unpacks of a compressed value at most.
constexpr qint64 SvgHeadBytes = 4096;

enum class TInflate { Done, TooLarge, Broken };

// Unpacks a gzip stream into out, at most maxBytes; with partial, a stream
// cut short (or longer than maxBytes) gives what it gave so far.
TInflate Inflate(const QByteArray& gzip, qint64 maxBytes, bool partial, QByteArray& out)
{
    out.clear();
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return TInflate::Broken;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    stream.avail_in = static_cast<uInt>(gzip.size());
    char chunk[64 * 1024];
    TInflate state = TInflate::Broken;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        const int result = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = static_cast<qsizetype>(sizeof chunk - stream.avail_out);
        if (out.size() + produced > maxBytes) {
            if (partial)
                out.append(chunk, static_cast<qsizetype>(maxBytes - out.size()));
            state = TInflate::TooLarge;
            break;
        }
        out.append(chunk, produced);
        if (result == Z_STREAM_END)
            state = TInflate::Done;
        if (result != Z_OK)
            break;
    }
    inflateEnd(&stream);
    return state;
}

bool IsGzip(const QByteArray& bytes)
{
    return bytes.startsWith("\x1f\x8b");
}

bool IsHrefName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return qualifiedName.mid(colon + 1).compare(QLatin1String("href"), Qt::CaseInsensitive) == 0;
}

bool IsReferenceElement(QStringView qualifiedName)
{
    const QStringView local = qualifiedName.mid(qualifiedName.lastIndexOf(QLatin1Char(':')) + 1);
    return local == QLatin1String("image") || local == QLatin1String("use");
}

// The size of the picture in an inline reference the renderer decodes as
// one (see the header), or an invalid size for any other value.
QSize InlinePictureSize(const QString& value)
{
    // The renderer trims the value and looks for "data" and "base64,"
    // exactly as written; "data:" is asked for here.
    const QString trimmed = value.trimmed();
    if (!trimmed.startsWith(QLatin1String("data:")))
        return QSize();
    const qsizetype base64 = trimmed.lastIndexOf(QLatin1String("base64,"));
    if (base64 < 0)
        return QSize();
    QByteArray bytes = QByteArray::fromBase64(trimmed.mid(base64 + 7).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || format.startsWith("svg"))
        return QSize();
    const QSize size = reader.size();
    return size.isValid() && !size.isEmpty() ? size : QSize();
}

// The size the document declares: the root element alone, as the renderer
// reads it (its width, height and view box); empty when it gives none.
QSize DeclaredSize(const QString& name, const QXmlStreamAttributes& attributes)
{
    QByteArray root;
    QXmlStreamWriter writer(&root);
    writer.writeStartElement(name);
    writer.writeAttributes(attributes);
    writer.writeEndElement();
    QBuffer buffer(&root);
    buffer.open(QIODevice::ReadOnly);
    const QSize size = QImageReader(&buffer, "svg").size();
    return size.isValid() ? size : QSize();
}

class TSvgCleaner {
public:
    TSvgCleaner(const QByteArray& text, const TSvgBudget& budget) : Reader(text), Writer(&Result.Text), Budget(budget)
    {
        Reader.setNamespaceProcessing(false);
    }

    TCleanSvg Run()
    {
        Writer.writeStartDocument();
        while (!Reader.atEnd() && Result.Passed == TSvgBound::None) {
            switch (Reader.readNext()) {
            case QXmlStreamReader::StartElement:
                StartElement();
                break;
            case QXmlStreamReader::EndElement:
                --Depth;
                Writer.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                if (Reader.isCDATA())
                    Writer.writeCDATA(Reader.text().toString());
                else
                    Writer.writeCharacters(Reader.text().toString());
                break;
            default:
                break;  // document type, unresolved entities, comments, processing instructions
            }
        }
        if (Reader.hasError() || Result.Passed != TSvgBound::None) {
            Result.Text.clear();
            Result.InlineBytes = 0;
            return Result;
        }
        Writer.writeEndDocument();
        return Result;
    }

private:
    void StartElement()
    {
        if (++Elements > MaxSvgElements) {
            Result.Passed = TSvgBound::Elements;
            return;
        }
        QXmlStreamAttributes kept;
        bool dropped = false;
        for (const QXmlStreamAttribute& attribute : Reader.attributes()) {
            if (KeepAttribute(attribute))
                kept.append(attribute);
            else
                dropped = true;
        }
        if (Result.Passed != TSvgBound::None)
            return;
        // A picture or a use without its reference is nothing to draw.
        if (dropped && IsReferenceElement(Reader.qualifiedName())) {
            Reader.skipCurrentElement();
            return;
        }
        if (++Depth > MaxSvgDepth) {
            Result.Passed = TSvgBound::Depth;
            return;
        }
        const QString name = Reader.qualifiedName().toString();
        if (Depth == 1)
            Charge(Budget.DrawnBytes(DeclaredSize(name, kept)));
        Writer.writeStartElement(name);
        Writer.writeAttributes(kept);
    }

    bool KeepAttribute(const QXmlStreamAttribute& attribute)
    {
        if (!IsHrefName(attribute.qualifiedName()))
            return true;
        const QString value = attribute.value().toString();
        if (value.trimmed().startsWith(QLatin1Char('#')))
            return true;
        const QSize size = InlinePictureSize(value);
        if (size.isEmpty())
            return false;
        const qint64 bytes = qint64(size.width()) * size.height() * BytesPerPixel;
        Result.InlineBytes += bytes;
        Charge(bytes);
        return true;
    }

    void Charge(qint64 bytes)
    {
        Spent += bytes;
        if (Spent > Budget.Bytes)
            Result.Passed = TSvgBound::InlinePictures;
    }

    QXmlStreamReader Reader;
    TCleanSvg Result;
    QXmlStreamWriter Writer;
    TSvgBudget Budget;
    qint64 Spent = 0;
    int Elements = 0;
    int Depth = 0;
};
}

qint64 TSvgBudget::DrawnBytes(QSize size) const
{
    if (size.isEmpty())
        return 0;
    const qint64 pixels = qint64(size.width()) * size.height();
    return (DrawnPixels < 0 ? pixels : std::min(pixels, DrawnPixels)) * BytesPerPixel;
}

TCleanSvg CleanSvg(const QByteArray& bytes, const TSvgBudget& budget)
{
    TCleanSvg refused;
    QByteArray unpacked;
    if (IsGzip(bytes)) {
        const TInflate state = Inflate(bytes, MaxSvgTextBytes, false, unpacked);
        if (state != TInflate::Done) {
            refused.Passed = state == TInflate::TooLarge ? TSvgBound::TextSize : TSvgBound::None;
            return refused;
        }
    } else if (bytes.size() > MaxSvgTextBytes) {
        refused.Passed = TSvgBound::TextSize;
        return refused;
    }
    return TSvgCleaner(IsGzip(bytes) ? unpacked : bytes, budget).Run();
}

bool StartsLikeSvg(const QByteArray& head)
{
    QByteArray text = head.left(SvgHeadBytes);
    if (IsGzip(head))
        Inflate(head, SvgHeadBytes, true, text);
    return text.contains("<svg") || text.contains(":svg");
}
