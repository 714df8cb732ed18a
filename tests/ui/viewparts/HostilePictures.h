#pragma once
// Pictures a stranger could store, made at run time (none is kept as a
// file): for the picture tests and the field-editor benchmark.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QLatin1String>
#include <QString>

#include <zlib.h>

#include <algorithm>

// A zlib stream (gzip with gzip) of head, unit repeated count times, and
// tail, compressed as it is made (the text itself is never held whole).
inline QByteArray DeflateRepeated(const QByteArray& head, const QByteArray& unit, qint64 count, const QByteArray& tail,
                                  bool gzip = false)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, (gzip ? 16 : 0) + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    QByteArray out;
    char chunk[16 * 1024];
    const auto feed = [&](const QByteArray& in, int flush) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
        stream.avail_in = static_cast<uInt>(in.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(chunk);
            stream.avail_out = sizeof chunk;
            deflate(&stream, flush);
            out.append(chunk, static_cast<qsizetype>(sizeof chunk - stream.avail_out));
        } while (stream.avail_out == 0);
    };
    feed(head, Z_NO_FLUSH);
    const qint64 perBlock = std::max<qint64>(1, 1024 * 1024 / std::max<qint64>(1, unit.size()));
    const QByteArray block = unit.repeated(perBlock);
    for (qint64 done = 0; done < count; done += perBlock)
        feed(count - done >= perBlock ? block : unit.repeated(count - done), Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

inline QByteArray GzipOfRepeated(const QByteArray& head, const QByteArray& unit, qint64 count, const QByteArray& tail)
{
    return DeflateRepeated(head, unit, count, tail, true);
}

// A compressed SVG declaring 10 x 10 pixels that unpacks to about
// unpackedBytes of empty groups.
inline QByteArray EmptyGroupsSvgz(qint64 unpackedBytes)
{
    return GzipOfRepeated("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>", "<g/>",
                          unpackedBytes / 4, "</svg>");
}

inline QByteArray PngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    const quint32 length = static_cast<quint32>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((length >> shift) & 0xff));
    const QByteArray body = QByteArray(type) + data;
    chunk += body;
    const quint32 crc = static_cast<quint32>(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), body.size()));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.append(char((crc >> shift) & 0xff));
    return chunk;
}

// A PNG of width x height pixels with the given depth and colour type (hex:
// "0806" 8 bits RGBA, "0100" 1 bit grey), and the compressed pixel data
// given.
inline QByteArray PngOf(quint32 width, quint32 height, const char* depthAndType, const QByteArray& compressed)
{
    QByteArray header;
    for (quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    header += QByteArray::fromHex(depthAndType) + QByteArray::fromHex("000000");  // no interlace
    return QByteArray::fromHex("89504e470d0a1a0a") + PngChunk("IHDR", header) + PngChunk("IDAT", compressed) +
           PngChunk("IEND", QByteArray());
}

// A few dozen bytes that declare a PNG of width x height pixels, with one
// compressed row only.
inline QByteArray PngBomb(quint32 width, quint32 height)
{
    return PngOf(width, height, "0806", QByteArray::fromHex("789c030000000001"));
}

// A blank side x side PNG that decodes whole: of one bit a pixel (about 2
// KiB for 4000 x 4000), or with rgba of 4 bytes a pixel (about 60 KiB).
inline QByteArray CompactPng(quint32 side, bool rgba = false)
{
    const QByteArray row(1 + (rgba ? side * 4 : (side + 7) / 8), '\0');  // filter byte, then the pixels
    return PngOf(side, side, rgba ? "0806" : "0100", DeflateRepeated(QByteArray(), row, side, QByteArray()));
}

// A blank side x side PNG of 16 bits a channel, RGBA (8 bytes a pixel
// decoded; about 120 KiB for 2000 x 2000).
inline QByteArray CompactPng16(quint32 side)
{
    const QByteArray row(1 + side * 8, '\0');
    return PngOf(side, side, "1006", DeflateRepeated(QByteArray(), row, side, QByteArray()));
}

// An SVG declaring 10 x 10 pixels whose document type gives every <g> a
// class of defaultBytes letters, with count empty groups: the reader adds
// the default to each of them.
inline QByteArray SvgWithAttributeDefault(qint64 defaultBytes, int count)
{
    return "<!DOCTYPE svg [<!ATTLIST g class CDATA '" + QByteArray(defaultBytes, 'A') +
           "'>]><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" + QByteArray("<g/>").repeated(count) +
           "</svg>";
}

// An SVG of 10 x 10 pixels drawing count inline copies of picture.
inline QByteArray SvgWithInlinePictures(int count, const QByteArray& picture)
{
    QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                     " width='10' height='10'>";
    for (int i = 0; i < count; ++i)
        svg += "<image x='0' y='0' width='10' height='10' xlink:href='data:image/png;base64," +
               picture.toBase64() + "'/>";
    return svg + "</svg>";
}

// A GIF of 35 bytes with a logical screen of width x height pixels around
// one frame of 1 x 1 at its corner: Qt's reader tells 1 x 1 for a screen
// this much larger than the frame, and decodes the whole screen.
inline QByteArray GifScreenBomb(quint16 width, quint16 height)
{
    QByteArray gif = "GIF89a";
    for (const quint16 value : {width, height})
        gif.append(char(value & 0xff)).append(char(value >> 8));
    gif += QByteArray::fromHex("800000" "000000ffffff");            // two colours, black and white
    gif += QByteArray::fromHex("2c" "00000000" "01000100" "00");    // the frame: 1 x 1 at 0, 0
    gif += QByteArray::fromHex("02" "024401" "00" "3b");            // its one pixel, then the end
    return gif;
}

// The bytes as an inline picture of the type: a data: URL in base64.
inline QString DataUrl(const char* type, const QByteArray& bytes)
{
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(type)) + QString::fromLatin1(bytes.toBase64());
}
