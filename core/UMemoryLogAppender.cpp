/*
 * Stores each entry as stamp, tab and line, and from time to time cuts the oldest text so that the
 * joined log stays within MaxLength bytes; the cut joins the entries, shortens the text from the
 * front and splits it into entries again.
 */
#include "core/UMemoryLogAppender.h"

#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"

#include <QDateTime>

void TMemoryLogAppender::Append(const std::string& line)
{
    AppendStamped(FromQ(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"))),
                  line);
}

void TMemoryLogAppender::AppendStamped(const std::string& stamp, const std::string& line)
{
    std::string entry;
    entry.reserve(stamp.size() + 1 + line.size());
    entry += stamp;
    entry += '\t';
    entry += line;
    Lines.push_back(std::move(entry));
    TrimToMaxLength();
}

std::string TMemoryLogAppender::GetText() const
{
    return JoinTextLines(Lines);
}

void TMemoryLogAppender::TrimToMaxLength()
{
    if (MaxLength <= 0)
        return;
    // Counter runs from 0 to 1000, so only one append in 1001 pays for joining the whole text.
    if (Counter < 1000) {
        ++Counter;
        return;
    }
    Counter = 0;
    const std::string text = GetText();
    const size_t maxLength = static_cast<size_t>(MaxLength);
    if (text.size() <= maxLength)
        return;
    // With MaxLength 10 the result is "......" plus the last 4 bytes, 10 bytes in all; at 6 or
    // less only "......" remains. The first entry after a cut starts with the dots, usually
    // followed by part of an older entry.
    const size_t keep = maxLength > 6 ? maxLength - 6 : 0;
    const std::string cut = "......" + text.substr(text.size() - keep);
    // Split again at the line breaks; the text ends with CR LF, so the last
    // piece is empty and is not an entry.
    Lines.clear();
    size_t start = 0;
    while (start < cut.size()) {
        size_t pos = cut.find("\r\n", start);
        if (pos == std::string::npos) {
            Lines.push_back(cut.substr(start));
            break;
        }
        Lines.push_back(cut.substr(start, pos - start));
        start = pos + 2;
    }
}
