#include "ui/viewparts/USvgSanitizer.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>

namespace {
bool IsHrefName(QStringView qualifiedName)
{
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return qualifiedName.mid(colon + 1).compare(QLatin1String("href"), Qt::CaseInsensitive) == 0;
}

// An inline picture the renderer may decode: not SVG (it would render its
// own references) and not larger than allowed.
bool HarmlessInlinePicture(QStringView value, qint64 maxNestedPixels)
{
    if (!value.startsWith(QLatin1String("data:"), Qt::CaseInsensitive))
        return false;
    const qsizetype base64 = value.lastIndexOf(QLatin1String("base64,"));
    if (base64 < 0)
        return true;  // the renderer decodes only base64 data and skips the rest
    QByteArray bytes = QByteArray::fromBase64(value.mid(base64 + 7).toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format().toLower();
    if (format.isEmpty() || format.startsWith("svg"))
        return false;
    const QSize size = reader.size();
    return size.isValid() && qint64(size.width()) * size.height() <= maxNestedPixels;
}

bool IsReferenceElement(QStringView qualifiedName)
{
    const QStringView local = qualifiedName.mid(qualifiedName.lastIndexOf(QLatin1Char(':')) + 1);
    return local == QLatin1String("image") || local == QLatin1String("use");
}

bool KeepAttribute(const QXmlStreamAttribute& attribute, qint64 maxNestedPixels)
{
    if (!IsHrefName(attribute.qualifiedName()))
        return true;
    const QString value = attribute.value().trimmed().toString();
    return value.startsWith(QLatin1Char('#')) || HarmlessInlinePicture(value, maxNestedPixels);
}
}

QByteArray SvgWithoutExternalReferences(const QByteArray& svg, qint64 maxNestedPixels)
{
    QXmlStreamReader reader(svg);
    reader.setNamespaceProcessing(false);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.writeStartDocument();
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QXmlStreamAttributes attributes = reader.attributes();
            const bool dropsReference = std::any_of(attributes.begin(), attributes.end(), [&](const auto& attribute) {
                return !KeepAttribute(attribute, maxNestedPixels);
            });
            // A picture or a use without its reference is nothing to draw.
            if (dropsReference && IsReferenceElement(reader.qualifiedName())) {
                reader.skipCurrentElement();
                break;
            }
            writer.writeStartElement(reader.qualifiedName().toString());
            for (const QXmlStreamAttribute& attribute : attributes) {
                if (KeepAttribute(attribute, maxNestedPixels))
                    writer.writeAttribute(attribute.qualifiedName().toString(), attribute.value().toString());
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            break;
        case QXmlStreamReader::Characters:
            if (reader.isCDATA())
                writer.writeCDATA(reader.text().toString());
            else
                writer.writeCharacters(reader.text().toString());
            break;
        default:
            break;  // document type, unresolved entities, comments, processing instructions
        }
    }
    if (reader.hasError())
        return QByteArray();
    writer.writeEndDocument();
    return out;
}

QByteArray GunzipBounded(const QByteArray& gzip, qint64 maxBytes)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzip.constData()));
    stream.avail_in = static_cast<uInt>(gzip.size());
    QByteArray out;
    char chunk[64 * 1024];
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        result = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = static_cast<qsizetype>(sizeof chunk - stream.avail_out);
        if (out.size() + produced > maxBytes) {
            result = Z_MEM_ERROR;
            break;
        }
        out.append(chunk, produced);
        if (result == Z_BUF_ERROR && stream.avail_in == 0)
            break;
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? out : QByteArray();
}
