#pragma once
// Duration and timestamp texts, and the remaining-time estimate.
#include <QDateTime>

#include <string>

// "hh:mm:ss" or, with milliseconds, "hh:mm:ss.zzz"; hours may have more
// than two digits. The duration is rounded half to even to whole seconds (or
// milliseconds) first, so a rounded-up field carries into the next one.
std::string FormatDuration(double milliseconds, bool showMilliseconds);
// elapsed / (done / total) - elapsed; 0 when done or total is 0.
double EstimateRemainingTime(double elapsed, int done, int total);
// "yyyy_mm_dd_hh_nn_ss"
std::string FormatFileTimestamp(const QDateTime& dateTime);
// "yyyy-mm-dd hh:nn:ss"
std::string FormatTimestamp(const QDateTime& dateTime);
