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
    double ms = milliseconds;
    long long hours = 0;
    long long minutes = 0;
    if (ms >= 3600000) {
        hours = static_cast<long long>(std::floor(ms / 3600000));
        ms -= static_cast<double>(hours) * 3600000;
    }
    if (ms >= 60000) {
        minutes = static_cast<long long>(std::floor(ms / 60000));
        ms -= static_cast<double>(minutes) * 60000;
    }
    char buffer[64];
    if (!showMilliseconds) {
        std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld", hours, minutes, RoundHalfEven(ms / 1000));
    } else {
        const long long seconds = static_cast<long long>(std::floor(ms / 1000));
        const long long rest = RoundHalfEven(ms - static_cast<double>(seconds) * 1000);
        std::snprintf(buffer, sizeof buffer, "%.2lld:%.2lld:%.2lld.%.3lld", hours, minutes, seconds, rest);
    }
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
