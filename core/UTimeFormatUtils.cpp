#include "core/UTimeFormatUtils.h"

#include "core/UTextConv.h"

#include <cmath>
#include <cstdio>

namespace {
// Rounds to the nearest whole number, a half going to the even neighbour.
long long RoundHalfEven(double value)
{
    return static_cast<long long>(std::nearbyint(value));
}
}

std::string FormatDuration(double milliseconds, bool showMilliseconds)
{
    // Rounded once to the unit shown, then split, so that a rounded-up field
    // carries into the next one (59600 ms is 00:01:00, not 00:00:60).
    const long long unit = showMilliseconds ? 1 : 1000;
    const long long total = RoundHalfEven(milliseconds / static_cast<double>(unit)) * unit;
    const long long hours = total / 3600000;
    const long long minutes = total % 3600000 / 60000;
    const long long seconds = total % 60000 / 1000;
    const long long rest = total % 1000;
    char buffer[64];
    if (!showMilliseconds)
        std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld", hours, minutes, seconds);
    else
        std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld.%.3lld", hours, minutes, seconds, rest);
    return buffer;
}

double EstimateRemainingTime(double elapsed, int done, int total)
{
    if (done == 0 || total == 0)
        return 0;
    return elapsed / (static_cast<double>(done) / static_cast<double>(total)) - elapsed;
}

std::string FormatFileTimestamp(const QDateTime& dateTime)
{
    return FromQ(dateTime.toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")));
}

std::string FormatTimestamp(const QDateTime& dateTime)
{
    return FromQ(dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
}
