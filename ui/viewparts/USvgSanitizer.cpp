#include "ui/viewparts/USvgSanitizer.h"

#include "ui/viewparts/UPictureSize.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>
#include <optional>

namespace {
// What StartsLikeSvg unpacks of a compressed value at most.
constexpr qint64 SvgHeadBytes = 4096;

// A gzip stream unpacked a chunk at a time.
class TGunzip {
public:
    explicit TGunzip(const QByteArray& gzip) : Initialized(inflateInit2(&Stream, 16 + MAX_WBITS) == Z_OK), Ok(Initialized)
    {
        Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
        Stream.avail_in = static_cast<uInt>(gzip.size());
    }
    ~TGunzip()
    {
        // A broken or cut stream ends unread: its state goes all the same.
        if (Initialized)
            inflateEnd(&Stream);
    }
    TGunzip(const TGunzip&) = delete;
    TGunzip& operator=(const TGunzip&) = delete;

    // The next bytes, at most maxBytes; empty at the end of the stream, or
    // when it is broken.
    QByteArray Next(qint64 maxBytes)
    {
        if (!Ok || Ended)
            return QByteArray();
        QByteArray chunk(static_cast<qsizetype>(maxBytes), Qt::Uninitialized);
        Stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        Stream.avail_out = static_cast<uInt>(chunk.size());
        int result = Z_OK;
        while (result == Z_OK && Stream.avail_out > 0)
            result = inflate(&Stream, Z_NO_FLUSH);
        Ended = result != Z_OK;
        Ok = result == Z_OK || result == Z_STREAM_END;
        chunk.truncate(chunk.size() - static_cast<qsizetype>(Stream.avail_out));
        return chunk;
    }

private:
    z_stream Stream{};
    const bool Initialized;
    bool Ok;
    bool Ended = false;
};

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

// The most bytes the writer makes of text: UTF-8, with markup characters
// and, in attributes, blanks other than spaces escaped ("&quot;" is the
// longest escape).
qint64 WrittenBytes(QStringView text)
{
    qint64 bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit >= 0x800)
            bytes += 3;  // a surrogate too: a pair makes 4
        else if (unit >= 0x80)
            bytes += 2;
        else
            bytes += unit < 0x20 || unit == '<' || unit == '>' || unit == '&' || unit == '"' ? 6 : 1;
    }
    return bytes;
}

struct TInlinePicture {
    QSize Size;                // invalid: no inline picture
    qint64 BytesPerPixel = 0;  // as its decoder gives it
};

// The picture in an inline reference the renderer decodes as one (see the
// header); an invalid size for any other value.
TInlinePicture InlinePicture(const QString& value)
{
    // The renderer trims the value and looks for "data" and "base64,"
    // exactly as written; "data:" is asked for here.
    const QString trimmed = value.trimmed();
    if (!trimmed.startsWith(QLatin1String("data:")))
        return {};
    const qsizetype base64 = trimmed.lastIndexOf(QLatin1String("base64,"));
    if (base64 < 0)
        return {};
    QByteArray bytes = QByteArray::fromBase64(trimmed.mid(base64 + 7).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || format.startsWith("svg"))
        return {};
    const QSize size = DecodedPictureSize(reader, bytes);
    if (!size.isValid() || size.isEmpty())
        return {};
    return {size, DecodedBytesPerPixel(reader.imageFormat())};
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
    TSvgCleaner(const QByteArray& bytes, const TSvgBudget& budget) : Writer(&Result.Text), Budget(budget)
    {
        Reader.setNamespaceProcessing(false);
        Reader.setEntityExpansionLimit(MaxSvgEntityChars);
        if (IsGzip(bytes)) {
            Gunzip.emplace(bytes);
        } else {
            Unpacked = bytes.size();
            if (Unpacked > TextLimit)
                Result.Passed = TSvgBound::TextSize;
            else
                Reader.addData(bytes);
        }
    }

    TCleanSvg Run()
    {
        Writer.writeStartDocument();
        bool ended = false;
        while (!ended && Result.Passed == TSvgBound::None) {
            const QXmlStreamReader::TokenType token = Reader.readNext();
            if (Reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
                if (!Feed())
                    break;
                continue;
            }
            if (Reader.hasError())
                break;
            switch (token) {
            case QXmlStreamReader::StartElement:
                StartElement();
                break;
            case QXmlStreamReader::EndElement:
                --Depth;
                if (Skipping > 0)
                    --Skipping;
                else
                    Writer.writeEndElement();
                break;
            case QXmlStreamReader::Characters:
                if (Skipping > 0 || !Fits(WrittenBytes(Reader.text())))
                    break;
                if (Reader.isCDATA())
                    Writer.writeCDATA(Reader.text().toString());
                else
                    Writer.writeCharacters(Reader.text().toString());
                break;
            case QXmlStreamReader::EndDocument:
                ended = true;
                break;
            case QXmlStreamReader::DTD:
                // The reader copies a declared default into every element
                // that lacks the attribute, and looks through all the
                // declarations for each element: a short text could make
                // any amount of either. (The text holds the declarations
                // that parameter entities bring in.)
                if (Reader.text().contains(QLatin1String("ATTLIST")))
                    Result.Passed = TSvgBound::AttributeDeclarations;
                else
                    LimitEntityExpansion();
                break;
            default:
                break;  // document type, unresolved entities, comments, processing instructions
            }
        }
        if (!ended || Result.Passed != TSvgBound::None) {
            Result.Text.clear();
            Result.InlineBytes = 0;
            return Result;
        }
        Writer.writeEndDocument();
        return Result;
    }

private:
    // True when bytes more of cleaned text stay within MaxSvgTextBytes;
    // else the text is refused. (Escapes make the text longer than the
    // value spelt it.)
    bool Fits(qint64 bytes)
    {
        if (Result.Text.size() + bytes <= MaxSvgTextBytes)
            return true;
        Result.Passed = TSvgBound::TextSize;
        return false;
    }

    // More text for the reader; false when there is none.
    bool Feed()
    {
        if (!Gunzip)
            return false;
        // The reader reads a token cut by the end of the data again from its
        // start: growing chunks keep a long one from being read over and
        // over.
        const QByteArray chunk = Gunzip->Next(ChunkBytes);
        ChunkBytes = std::min(2 * ChunkBytes, MaxChunkBytes);
        Unpacked += chunk.size();
        if (Unpacked > TextLimit)
            Result.Passed = TSvgBound::TextSize;
        if (chunk.isEmpty() || Result.Passed != TSvgBound::None)
            return false;
        Reader.addData(chunk);
        return true;
    }

    // The text bound for a document that declares entities (see the
    // header); checked at once against the text read so far.
    void LimitEntityExpansion()
    {
        qint64 longest = 0;
        for (const QXmlStreamEntityDeclaration& entity : Reader.entityDeclarations()) {
            // An entity naming others may expand as far as the reader lets it.
            const QStringView value = entity.value();
            longest = std::max<qint64>(longest, value.contains(QLatin1Char('&')) ? MaxSvgEntityChars : value.size());
        }
        constexpr qint64 ShortestReference = 3;
        if (longest > ShortestReference)
            TextLimit = MaxSvgTextBytes * ShortestReference / longest;
        if (Unpacked > TextLimit)
            Result.Passed = TSvgBound::TextSize;
    }

    void StartElement()
    {
        // Elements left out count too: the reader reads them all the same.
        if (++Elements > MaxSvgElements) {
            Result.Passed = TSvgBound::Elements;
            return;
        }
        if (++Depth > MaxSvgDepth) {
            Result.Passed = TSvgBound::Depth;
            return;
        }
        if (Skipping > 0) {
            ++Skipping;
            return;
        }
        QXmlStreamAttributes kept;
        bool dropped = false;
        const QString name = Reader.qualifiedName().toString();
        qint64 written = WrittenBytes(name) + 5;  // "<", ">", "</", ">"
        for (const QXmlStreamAttribute& attribute : Reader.attributes()) {
            // A default from the document type, which was refused for it
            // already: none should come this far.
            if (attribute.isDefault()) {
                Result.Passed = TSvgBound::AttributeDeclarations;
                return;
            }
            written += WrittenBytes(attribute.qualifiedName()) + WrittenBytes(attribute.value()) + 4;
            if (KeepAttribute(attribute))
                kept.append(attribute);
            else
                dropped = true;
        }
        if (Result.Passed != TSvgBound::None)
            return;
        // A picture or a use without its reference is nothing to draw.
        if (dropped && IsReferenceElement(Reader.qualifiedName())) {
            Skipping = 1;
            return;
        }
        // The end tag names it again.
        if (!Fits(written + WrittenBytes(name)))
            return;
        // (A declared picture too large alone is refused with its size once
        // parsed.)
        if (Depth == 1)
            Spent += Budget.DrawnBytes(DeclaredSize(name, kept));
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
        const TInlinePicture picture = InlinePicture(value);
        if (picture.Size.isEmpty())
            return false;
        // The renderer holds every inline picture decoded, and converts each
        // once as it reads or draws it: the largest counts twice.
        const qint64 bytes = qint64(picture.Size.width()) * picture.Size.height() * picture.BytesPerPixel;
        const qint64 twice = std::max<qint64>(0, bytes - Largest);
        Largest += twice;
        Result.InlineBytes += bytes + twice;
        Spent += bytes + twice;
        if (Spent > Budget.Bytes)
            Result.Passed = TSvgBound::InlinePictures;
        return true;
    }

    static constexpr qint64 MaxChunkBytes = 4 * 1024 * 1024;
    qint64 ChunkBytes = 64 * 1024;

    QXmlStreamReader Reader;
    std::optional<TGunzip> Gunzip;
    qint64 Unpacked = 0;  // the text read so far
    qint64 TextLimit = MaxSvgTextBytes;
    TCleanSvg Result;
    QXmlStreamWriter Writer;
    TSvgBudget Budget;
    qint64 Spent = 0;
    qint64 Largest = 0;  // the largest inline picture so far
    int Elements = 0;
    int Depth = 0;
    int Skipping = 0;  // the depth inside an element left out
};
}

qint64 DecodedBytesPerPixel(QImage::Format format)
{
    const int bits = format == QImage::Format_Invalid ? 0 : QImage::toPixelFormat(format).bitsPerPixel();
    return std::max<qint64>(PictureBytesPerPixel, (bits + 7) / 8);
}

qint64 TSvgBudget::DrawnBytes(QSize size) const
{
    if (size.isEmpty())
        return 0;
    const qint64 pixels = qint64(size.width()) * size.height();
    return (DrawnPixels < 0 ? pixels : std::min(pixels, DrawnPixels)) * PictureBytesPerPixel;
}

TCleanSvg CleanSvg(const QByteArray& bytes, const TSvgBudget& budget)
{
    return TSvgCleaner(bytes, budget).Run();
}

bool StartsLikeSvg(const QByteArray& head)
{
    const QByteArray text = IsGzip(head) ? TGunzip(head).Next(SvgHeadBytes) : head.left(SvgHeadBytes);
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    reader.setEntityExpansionLimit(MaxSvgEntityChars);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            const QStringView name = reader.qualifiedName();
            return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1) == QLatin1String("svg");
        }
    }
    return false;
}
