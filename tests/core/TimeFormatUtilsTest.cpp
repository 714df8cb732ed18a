/*
 * Checks duration formatting, the remaining-time estimate and the two timestamp layouts.
 */
#include "core/UTimeFormatUtils.h"

#include <gtest/gtest.h>

TEST(TimeFormatUtils, FormatDuration)
{
    // The plain form rounds the total to whole seconds before splitting it into fields, with
    // halves going to the even neighbour, so 29500 gives 30 s and 2500 gives 2 s. The millisecond
    // form rounds to whole milliseconds the same way, so 1.5 and 2.5 both give 2. Hours are not
    // capped at two digits.
    const struct {
        double Ms;
        const char* Plain;
        const char* WithMs;
    } cases[] = {
        {0, "00:00:00", "00:00:00.000"},
        {3661042, "01:01:01", "01:01:01.042"},
        {360000000, "100:00:00", "100:00:00.000"},
        {29500, "00:00:30", "00:00:29.500"},  // a half goes to the even neighbour
        {2500, "00:00:02", "00:00:02.500"},
        // A field rounded up carries into minutes and hours.
        {59600, "00:01:00", "00:00:59.600"},
        {60000, "00:01:00", "00:01:00.000"},
        {119800, "00:02:00", "00:01:59.800"},
        {3599700, "01:00:00", "00:59:59.700"},
        {3599999, "01:00:00", "00:59:59.999"},
        {3599999.5, "01:00:00", "01:00:00.000"},
        {359999500, "100:00:00", "99:59:59.500"},
        {1.5, "00:00:00", "00:00:00.002"},
        {2.5, "00:00:00", "00:00:00.002"},
        {999.5, "00:00:01", "00:00:01.000"},
        {59999.5, "00:01:00", "00:01:00.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDuration(c.Ms, false), c.Plain) << c.Ms;
        EXPECT_EQ(FormatDuration(c.Ms, true), c.WithMs) << c.Ms;
    }
}

TEST(TimeFormatUtils, EstimateRemainingTime)
{
    // Scales elapsed time by the work left: 25 of 100 done in 60000 ms gives 60000 * 75 / 25 =
    // 180000. Zero done, zero total or all done each give 0.
    EXPECT_DOUBLE_EQ(EstimateRemainingTime(60000, 25, 100), 180000);
    EXPECT_DOUBLE_EQ(EstimateRemainingTime(60000, 0, 100), 0);
    EXPECT_DOUBLE_EQ(EstimateRemainingTime(60000, 25, 0), 0);
    EXPECT_DOUBLE_EQ(EstimateRemainingTime(1000, 100, 100), 0);
}

TEST(TimeFormatUtils, Timestamps)
{
    // Both forms drop milliseconds without rounding, so 30.999 s stays 30; the file form joins
    // every part with underscores.
    const QDateTime afternoon(QDate(2021, 4, 11), QTime(15, 20, 30, 999));
    EXPECT_EQ(FormatFileTimestamp(afternoon), "2021_04_11_15_20_30");
    EXPECT_EQ(FormatTimestamp(afternoon), "2021-04-11 15:20:30");
    const QDateTime morning(QDate(2009, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(FormatFileTimestamp(morning), "2009_01_02_03_04_05");
    EXPECT_EQ(FormatTimestamp(morning), "2009-01-02 03:04:05");
}
