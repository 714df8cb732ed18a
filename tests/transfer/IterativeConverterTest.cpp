/*
 * Runs TIterativeConverter::Execute through TFakeConverter, whose trace shows the order of steps
 * and status events. The tests cover the order of a normal or skipped run and how the total is
 * aligned at the end. They cover how failed records are counted, reported and logged, the error
 * limit and Stop. They also check that a failing step still runs Close and raises, how often
 * queued Qt events are processed, and what the elapsed time covers.
 */
#include "FakeConverter.h"

#include "core/ULog.h"
#include "core/ULogAppender.h"
#include "core/ULogger.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {
// Collects the lines of "Global" at the given level and above while it lives.
class TGlobalLines : public TLogAppender {
public:
    // The level is set before registering, and the destructor unregisters, so the global log never
    // holds a destroyed appender.
    explicit TGlobalLines(int level)
    {
        Level = level;
        TLog::Global()->AddAppender(this);
    }
    ~TGlobalLines() override { TLog::Global()->RemoveAppender(this); }
    // Lines arrive formatted as "[level]\tmessage".
    void Append(const std::string& line) override { Lines.push_back(line); }
    std::vector<std::string> Lines;
};

// The expected trace for records from..to when none fails; for example, (1, 2) gives Next 1,
// Convert 1, OnProgress, Next 2, Convert 2, OnProgress.
std::vector<std::string> RecordSteps(int from, int to)
{
    std::vector<std::string> steps;
    for (int n = from; n <= to; ++n) {
        steps.push_back("Next " + std::to_string(n));
        steps.push_back("Convert " + std::to_string(n));
        steps.push_back("OnProgress");
    }
    return steps;
}

// Concatenates the parts in the order given.
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
}

TEST(IterativeConverter, NormalRunOrderAndCounts)
{
    TFakeConverter converter;
    converter.Offered = 3;
    converter.TotalToReport = 3;
    converter.TraceEvents();
    EXPECT_TRUE(converter.Execute());
    // OnStart comes after GetTotalCount, so a start handler sees the total. OnFinish comes after
    // Finish and before Close.
    EXPECT_EQ(converter.Trace, Join({{"Prepare", "Start", "GetTotalCount", "OnStart"},
                                     RecordSteps(1, 3),
                                     {"AfterLoop", "Finish", "OnFinish", "Close"}}));
    const TConvertStatus& status = converter.GetStatus();
    EXPECT_EQ(status.Total, 3);
    EXPECT_EQ(status.Processed, 3);
    EXPECT_EQ(status.Failed, 0);
    EXPECT_TRUE(status.AbortText.empty());
    EXPECT_TRUE(status.LastErrorText.empty());
    EXPECT_GE(status.FinishTick, status.StartTick);
}

TEST(IterativeConverter, SkipConversionOnlyPreparesAndCloses)
{
    TFakeConverter converter;
    converter.Offered = 3;
    converter.Skip = true;
    converter.TraceEvents();
    EXPECT_TRUE(converter.Execute());
    // With SkipConversion true, no status event fires and no record is asked for.
    EXPECT_EQ(converter.Trace, (std::vector<std::string>{"Prepare", "Close"}));
}

// The total stops the loop only when it is known; the finish aligns it with
// the processed count unless records failed.
TEST(IterativeConverter, TotalRule)
{
    const int unknown = TConvertStatus::UnknownTotal;
    // A known total N ends the loop after N + 1 records, so 10 offered with total 3 converts 4,
    // and total 0 converts 1. At the end the total becomes the processed count when no record
    // failed. With failures it keeps the reported value, unknown included.
    const struct {
        const char* Name;
        int Offered;
        int Total;
        std::set<int> Failing;
        int Converted;
        int FinalTotal;
    } cases[] = {
        {"no records, total 0", 0, 0, {}, 0, 0},
        {"no records, stale total aligned to 0", 0, 5, {}, 0, 0},
        {"unknown total runs to the end and is aligned", 5, unknown, {}, 5, 5},
        {"unknown total stays unknown after failures", 5, unknown, {2}, 5, unknown},
        {"total equal to the records", 3, 3, {}, 3, 3},
        {"source ends before the total", 2, 5, {}, 2, 2},
        {"source ends before the total, with a failure", 2, 5, {1}, 2, 5},
        {"more records than the total: one more is converted", 10, 3, {}, 4, 4},
        {"more records than the total, with a failure", 10, 3, {1}, 4, 3},
        {"known total 0 with records offered", 5, 0, {}, 1, 1},
    };
    for (const auto& c : cases) {
        TFakeConverter converter;
        converter.Offered = c.Offered;
        converter.TotalToReport = c.Total;
        converter.Failing = c.Failing;
        converter.TraceEvents();
        EXPECT_TRUE(converter.Execute()) << c.Name;
        EXPECT_EQ(converter.Converted(), c.Converted) << c.Name;
        EXPECT_EQ(converter.Count("OnProgress"), c.Converted) << c.Name;
        EXPECT_EQ(converter.GetStatus().Total, c.FinalTotal) << c.Name;
        // Processed is converted less failed; for example, 2 converted with 1 failing gives 1.
        EXPECT_EQ(converter.GetStatus().Processed, c.Converted - static_cast<int>(c.Failing.size())) << c.Name;
        EXPECT_EQ(converter.Count("OnStart"), 1) << c.Name;
        // Close is the last entry in every case.
        EXPECT_EQ(converter.Trace.back(), "Close") << c.Name;
    }
}

// An estimated total is aligned even after a failure: 4 offered with 1 failing gives 3.
TEST(IterativeConverter, EstimatedTotalIsAlwaysAligned)
{
    TFakeConverter converter;
    converter.Offered = 4;
    converter.TotalToReport = 10;
    converter.Failing = {1};
    converter.GetStatus().Estimated = true;
    converter.Execute();
    EXPECT_EQ(converter.GetStatus().Total, 3);
}

TEST(IterativeConverter, RecordErrorsAreCountedReportedAndLoggedFiveTimes)
{
    // Level 3 collects the "[error]" lines.
    TGlobalLines errors(3);
    TFakeConverter converter;
    converter.Offered = 9;
    converter.TotalToReport = 9;
    converter.Failing = {1, 2, 3, 5, 6, 8, 9};
    converter.TraceEvents();
    std::vector<std::string> errorTexts;
    // Replacing OnRecordError after TraceEvents drops its trace entry, so this handler adds it
    // back.
    converter.GetStatus().OnRecordError = [&](TConvertStatus& status) {
        errorTexts.push_back(status.LastErrorText);
        converter.Trace.push_back("OnRecordError");
    };

    EXPECT_TRUE(converter.Execute());
    const TConvertStatus& status = converter.GetStatus();
    EXPECT_EQ(status.Failed, 7);
    EXPECT_EQ(status.Processed, 2);
    // 9 minus 7 failures leaves 2 processed.
    EXPECT_EQ(status.Total, 9);  // not aligned after failures
    // The record's name and the message are joined by CRLF, and only the last failure is kept.
    EXPECT_EQ(status.LastErrorText, "rec9\r\nboom 9");
    ASSERT_EQ(errorTexts.size(), 7u);
    EXPECT_EQ(errorTexts[0], "rec1\r\nboom 1");
    EXPECT_EQ(errorTexts[3], "rec5\r\nboom 5");
    EXPECT_EQ(converter.Count("OnProgress"), 9);
    // A failed record reports its error before its progress.
    const auto convert2 = std::find(converter.Trace.begin(), converter.Trace.end(), "Convert 2");
    ASSERT_NE(convert2, converter.Trace.end());
    EXPECT_EQ(*(convert2 + 1), "OnRecordError");
    EXPECT_EQ(*(convert2 + 2), "OnProgress");
    // Only the first five messages reach the log, without the record's name.
    EXPECT_EQ(errors.Lines, (std::vector<std::string>{"[error]\tboom 1", "[error]\tboom 2", "[error]\tboom 3",
                                                      "[error]\tboom 5", "[error]\tboom 6"}));

    // A new run counts its logged errors again and starts from clean counters.
    errors.Lines.clear();
    // Offered stays 9, so one failure leaves 8 processed. status still refers to the converter's
    // status, now read after the new run.
    converter.Failing = {4};
    EXPECT_TRUE(converter.Execute());
    EXPECT_EQ(errors.Lines, (std::vector<std::string>{"[error]\tboom 4"}));
    EXPECT_EQ(status.Failed, 1);
    EXPECT_EQ(status.Processed, 8);
    EXPECT_EQ(status.LastErrorText, "rec4\r\nboom 4");
}

TEST(IterativeConverter, ProcessedNeverGoesBelowZero)
{
    TFakeConverter converter;
    converter.Offered = 3;
    converter.Failing = {1, 2, 3};
    // Each failure adds 2 to Failed. After record 1, processed would be 1 - 2 = -1 but is reported
    // as 0, and Failed reaches 6 after three records.
    converter.FailedStep = 2;
    std::vector<int> processed;
    converter.GetStatus().OnProgress = [&](TConvertStatus& status) { processed.push_back(status.Processed); };
    converter.Execute();
    EXPECT_EQ(processed, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(converter.GetStatus().Failed, 6);
}

TEST(IterativeConverter, ErrorLimitEndsTheLoop)
{
    // Level 1 so that the abort message, logged as "[info]", is collected.
    TGlobalLines info(1);
    TFakeConverter converter;
    converter.Offered = 10;
    converter.TotalToReport = 10;
    converter.Failing = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // With a limit of 2 the third failure exceeds it. The loop ends after record 3, OnAbort comes
    // before AfterLoop, and Execute still returns true.
    converter.SetMaxErrorCount(2);
    converter.TraceEvents();
    EXPECT_TRUE(converter.Execute());
    EXPECT_EQ(converter.Converted(), 3);
    EXPECT_EQ(converter.GetStatus().Failed, 3);
    // The text is compared exactly as the converter produces it.
    EXPECT_EQ(converter.GetStatus().AbortText, "Maxinum error count (2) exceeded. ");
    EXPECT_EQ(converter.Count("OnAbort"), 1);
    EXPECT_EQ(converter.Trace, Join({{"Prepare", "Start", "GetTotalCount", "OnStart"},
                                     {"Next 1", "Convert 1", "OnRecordError", "OnProgress"},
                                     {"Next 2", "Convert 2", "OnRecordError", "OnProgress"},
                                     {"Next 3", "Convert 3", "OnRecordError", "OnProgress"},
                                     {"OnAbort", "AfterLoop", "Finish", "OnFinish", "Close"}}));
    EXPECT_NE(std::find(info.Lines.begin(), info.Lines.end(), "[info]\tMaxinum error count (2) exceeded. "),
              info.Lines.end());

    // Failures up to the limit do not stop the job, and a new run forgets the
    // last abort.
    converter.Failing = {1, 2};
    converter.Trace.clear();
    // Two failures equal the limit without exceeding it, so all 10 records are converted.
    EXPECT_TRUE(converter.Execute());
    EXPECT_EQ(converter.Converted(), 10);
    EXPECT_EQ(converter.Count("OnAbort"), 0);
    EXPECT_TRUE(converter.GetStatus().AbortText.empty());
}

TEST(IterativeConverter, StopEndsTheLoopAfterTheCurrentRecord)
{
    // The rule is checked for both a known and an unknown total.
    for (const int total : {5, TConvertStatus::UnknownTotal}) {
        TFakeConverter converter;
        converter.Offered = 5;
        converter.TotalToReport = total;
        converter.TraceEvents();
        // Stop is called inside record 2; that record still completes with its OnProgress before
        // the loop ends.
        converter.OnRecord = [&](int n) {
            if (n == 2)
                converter.Stop();
        };
        EXPECT_TRUE(converter.Execute());
        EXPECT_TRUE(converter.IsStopped());
        EXPECT_EQ(converter.Trace, Join({{"Prepare", "Start", "GetTotalCount", "OnStart"},
                                         RecordSteps(1, 2),
                                         {"AfterLoop", "Finish", "OnFinish", "Close"}}))
            << total;
        EXPECT_EQ(converter.GetStatus().Processed, 2);
        EXPECT_EQ(converter.GetStatus().Total, total);  // a stopped run keeps its total

        // The next run starts unstopped.
        converter.OnRecord = nullptr;
        converter.Trace.clear();
        EXPECT_TRUE(converter.Execute());
        EXPECT_FALSE(converter.IsStopped());
        EXPECT_EQ(converter.Converted(), 5);
        // The unstopped run aligns the total to 5, even when it started unknown.
        EXPECT_EQ(converter.GetStatus().Total, 5);
    }
}

// An error outside a record's own conversion ends the run; Close still runs
// and the error leaves Execute.
TEST(IterativeConverter, JobErrorClosesAndRaises)
{
    // Started tells whether OnStart fired before the failing step and Progress how many records
    // completed. Finished tells whether OnFinish fired, which only a failing Close comes after.
    // Failures in Prepare, Start or GetTotalCount come before OnStart.
    const struct {
        const char* Step;
        bool Started;
        int Progress;
        bool Finished;
    } cases[] = {
        {"Prepare", false, 0, false},  {"Start", false, 0, false},     {"GetTotalCount", false, 0, false},
        {"HasNext", true, 0, false},   {"Next", true, 0, false},       {"ConvertOneRecord", true, 0, false},
        {"AfterLoop", true, 2, false}, {"Finish", true, 2, false},     {"Close", true, 2, true},
    };
    for (const auto& c : cases) {
        TFakeConverter converter;
        converter.Offered = 2;
        converter.TotalToReport = 2;
        converter.FailIn = {c.Step};
        converter.TraceEvents();
        try {
            converter.Execute();
            ADD_FAILURE() << c.Step << ": no exception";
        } catch (const std::runtime_error& e) {
            // The exception leaves Execute as thrown, message unchanged.
            EXPECT_EQ(std::string(e.what()), std::string("fails in ") + c.Step);
        }
        // HasNext throws without tracing, and Close traces before it throws, so Trace ends with
        // "Close" in every case.
        EXPECT_EQ(converter.Trace.back(), "Close") << c.Step;
        EXPECT_EQ(converter.Count("Close"), 1) << c.Step;
        EXPECT_EQ(converter.Count("OnStart"), c.Started ? 1 : 0) << c.Step;
        EXPECT_EQ(converter.Count("OnFinish"), c.Finished ? 1 : 0) << c.Step;
        EXPECT_EQ(converter.Count("OnProgress"), c.Progress) << c.Step;
    }
}

TEST(IterativeConverter, FailingCloseAfterAnErrorKeepsTheFirstError)
{
    TGlobalLines errors(3);
    TFakeConverter converter;
    converter.FailIn = {"Prepare", "Close"};
    try {
        converter.Execute();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "fails in Prepare");
    }
    // The Close error is only logged, while the Prepare error leaves Execute.
    EXPECT_EQ(errors.Lines, (std::vector<std::string>{"[error]\tfails in Close"}));
}

// Pending events are processed after a record only when strictly more than a
// second has passed since the last time (or since the loop began).
TEST(IterativeConverter, PendingEventsProcessedAtMostOncePerSecond)
{
    // Queued calls need a QCoreApplication, which must exist before this test runs.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    QObject context;
    TFakeConverter converter;
    converter.Offered = 5;
    // Tick is 0 when the loop begins and is set to ticks[n] during record n. After record 1, 1000
    // - 0 is not more than 1000; after record 2, 1000.5 - 0 is, so posts 1 and 2 arrive at
    // Position 2. After record 3, 999.5 is not; after record 4, 1000.1 is, delivering 3 and 4.
    // Post 5 never arrives during the run.
    const double ticks[] = {0, 1000, 1000.5, 2000, 2000.6, 2100};
    std::vector<std::pair<int, int>> delivered;  // (posted by record, delivered during record)
    converter.OnRecord = [&](int n) {
        converter.Tick = ticks[n];
        // The posted lambda runs only when pending events are processed, and records which record
        // was being converted at that moment.
        QMetaObject::invokeMethod(
            &context, [&, n] { delivered.emplace_back(n, converter.Position); }, Qt::QueuedConnection);
    };
    EXPECT_TRUE(converter.Execute());
    EXPECT_EQ(delivered, (std::vector<std::pair<int, int>>{{1, 2}, {2, 2}, {3, 4}, {4, 4}}));
}

TEST(IterativeConverter, StopClickDeliveredByEventProcessing)
{
    QObject context;
    TFakeConverter converter;
    converter.Offered = 6;
    converter.TotalToReport = 6;
    // The Stop posted during record 2 waits until record 3 moves the tick to 1500, more than a
    // second after 0. It is delivered after record 3, so 3 records are converted and the stopped
    // run keeps its total of 6.
    converter.OnRecord = [&](int n) {
        if (n == 2)
            QMetaObject::invokeMethod(&context, [&] { converter.Stop(); }, Qt::QueuedConnection);
        if (n == 3)
            converter.Tick = 1500;
    };
    EXPECT_TRUE(converter.Execute());
    EXPECT_EQ(converter.Converted(), 3);
    EXPECT_EQ(converter.GetStatus().Processed, 3);
    EXPECT_EQ(converter.GetStatus().Total, 6);
}

// The elapsed time counts the whole run: work done before the status starts
// (an importer's folder scan) is part of it.
TEST(IterativeConverter, ElapsedCountsTheWorkBeforeTheStatusStarts)
{
    TFakeConverter converter;
    converter.Offered = 1;
    converter.TotalToReport = 1;
    // The fake's Start sleeps this long before it calls the base Start.
    converter.StartWork = std::chrono::milliseconds(60);
    EXPECT_TRUE(converter.Execute());
    const TConvertStatus& status = converter.GetStatus();
    // The fake's Tick stays 0 here, so the 60 ms can only show through StartTick and FinishTick.
    EXPECT_GE(status.FinishTick - status.StartTick, 60.0);
}
