#include "ui/fieldeditor/ULobContentSniffer.h"

#include "core/UStringUtils.h"

#include <string>

namespace {
std::string Head(const QByteArray& bytes, int count)
{
    return std::string(bytes.constData(), static_cast<size_t>(std::min<qsizetype>(bytes.size(), count)));
}
}

bool IsRtfContent(const QByteArray& bytes)
{
    return bytes.size() >= 10 && StrContains(Head(bytes, 10), "rtf");
}

bool IsJsonContent(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    if (bytes.front() == '[')
        return true;
    return bytes.front() == '{' && !StrContains(Head(bytes, 10), "rtf");
}

bool IsXmlContent(const QByteArray& bytes)
{
    if (bytes.size() < 5)
        return false;
    if (LowerCaseAscii(Head(bytes, 5)) == "<?xml")
        return true;
    const qsizetype tailSize = std::min<qsizetype>(bytes.size(), 100);
    const std::string tail(bytes.constData() + bytes.size() - tailSize, static_cast<size_t>(tailSize));
    std::string lastLine = TrimText(tail);
    const size_t cr = lastLine.rfind('\r');
    if (cr != std::string::npos)
        lastLine = lastLine.substr(cr + 1);
    lastLine = TrimText(lastLine);
    return lastLine.size() >= 3 && lastLine.compare(0, 2, "</") == 0 && lastLine.back() == '>';
}

bool IsHtmlContent(const QByteArray& bytes)
{
    if (bytes.size() < 20)
        return false;
    const std::string lower = LowerCaseAscii(Head(bytes, 20));
    return lower.compare(0, 5, "<html") == 0 || lower.compare(0, 14, "<!doctype html") == 0;
}
