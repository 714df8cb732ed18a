/*
 * Passes a formatted line to each of a logger's appenders whose level the message reaches. The
 * appenders are held as non-owning pointers in the order they were added. FormatLine adds a level
 * marker ending in a tab and MessageOf strips it again; both use the same LevelMarkers table.
 */
#include "core/ULogger.h"

#include "core/ULogAppender.h"

#include <algorithm>
#include <cstdio>
#include <exception>

void TLogger::AddAppender(TLogAppender* appender)
{
    Appenders.push_back(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender)
{
    auto it = std::find(Appenders.begin(), Appenders.end(), appender);
    if (it != Appenders.end())
        Appenders.erase(it);
}

namespace {
const char* const LevelMarkers[] = {"[debug]\t", "[info]\t", "[warn]\t", "[error]\t", "[fatal]\t"};
}

std::string TLogger::FormatLine(int level, const std::string& message)
{
    // A level outside 0 to 4 falls back to the debug marker; for example, level 7 with message "x"
    // gives "[debug]\tx".
    const char* prefix = (level >= 0 && level <= 4) ? LevelMarkers[level] : LevelMarkers[0];
    return prefix + message;
}

std::string TLogger::MessageOf(const std::string& line)
{
    for (const char* marker : LevelMarkers)
        if (line.rfind(marker, 0) == 0)
            return line.substr(std::char_traits<char>::length(marker));
    return line;
}

void TLogger::Log(int level, const std::string& message)
{
    // An appender that fails must neither stop the caller nor hide the
    // original message, and must not start logging over again.
    if (InLog) {
        std::fprintf(stderr, "%s\n", FormatLine(level, message).c_str());
        return;
    }
    InLog = true;
    const std::string line = FormatLine(level, message);
    // Loops over a copy, so an appender that adds or removes appenders during Append cannot
    // invalidate the loop.
    const std::vector<TLogAppender*> appenders = Appenders;
    for (TLogAppender* appender : appenders) {
        // Example: an error-level appender (3) skips Info (1) and takes Error (3).
        if (level < appender->GetLevel())
            continue;
        try {
            appender->Append(line);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "log appender failed: %s\n%s\n", e.what(), line.c_str());
        } catch (...) {
            std::fprintf(stderr, "log appender failed\n%s\n", line.c_str());
        }
    }
    InLog = false;
}
