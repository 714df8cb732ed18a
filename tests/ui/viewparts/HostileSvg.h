#pragma once
// SVG values a stranger could store, made at run time (none is kept as a
// file): for the picture tests and the field-editor benchmark.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QString>

#include <zlib.h>

// A gzip stream of head, unit repeated count times, and tail, compressed
// as it is made (the text itself is never held whole).
inline QByteArray GzipOfRepeated(const QByteArray& head, const QByteArray& unit, qint64 count, const QByteArray& tail)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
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
    const qint64 perBlock = 64 * 1024;
    const QByteArray block = unit.repeated(perBlock);
    for (qint64 done = 0; done < count; done += perBlock)
        feed(count - done >= perBlock ? block : unit.repeated(count - done), Z_NO_FLUSH);
    feed(tail, Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A compressed SVG declaring 10 x 10 pixels that unpacks to about
// unpackedBytes of empty groups.
inline QByteArray EmptyGroupsSvgz(qint64 unpackedBytes)
{
    return GzipOfRepeated("<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>", "<g/>",
                          unpackedBytes / 4, "</svg>");
}

// A side x side PNG of one bit a pixel: a few KiB that take side * side * 4
// bytes decoded.
inline QByteArray MonoPng(int side)
{
    QImage image(side, side, QImage::Format_Mono);
    image.fill(1);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", 0);
    return bytes;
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
