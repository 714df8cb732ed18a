/*
 * Takes the picture bytes out of a data URL's encoded form. The header between the first colon and
 * the first comma must begin with image/. The rest is percent-decoded, then Base64-decoded when
 * the header ends in ;base64.
 */
#include "ui/viewparts/UInlineImageUrl.h"

bool DecodeInlineImageUrl(const QUrl& url, QByteArray& bytes)
{
    if (url.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) != 0)
        return false;
    const QByteArray encoded = url.toEncoded();
    const qsizetype colon = encoded.indexOf(':');
    const qsizetype comma = encoded.indexOf(',');
    // A missing comma gives -1, which is below any found colon, so this refuses it too.
    if (colon < 0 || comma < colon)
        return false;
    const QByteArray header = QByteArray::fromPercentEncoding(encoded.mid(colon + 1, comma - colon - 1)).toLower();
    if (!header.startsWith("image/"))
        return false;
    const QByteArray data = QByteArray::fromPercentEncoding(encoded.mid(comma + 1));
    if (header.endsWith(";base64")) {
        const auto result = QByteArray::fromBase64Encoding(data, QByteArray::AbortOnBase64DecodingErrors);
        if (!result)
            return false;
        bytes = *result;
    } else {
        bytes = data;
    }
    // Nothing after the comma counts as failure, with bytes already emptied.
    return !bytes.isEmpty();
}
