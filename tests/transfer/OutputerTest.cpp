/*
 * Tests TLogConvertOutputer, which logs a conversion's record errors, aborts and summary, and the
 * base TConvertOutputer, which binds to a converter's status events. TBoundJob sets the log file
 * and the status of a TFakeConverter and then calls Prepare, after which the converter's Execute
 * drives the outputer. Masked replaces time stamps and elapsed times with fixed tokens, so whole
 * log texts can be compared exactly. FormatSummary is also tested on its own, and
 * TRecordingOutputer records which events fire and in what order.
 */
#include "FakeConverter.h"
#include "TestSupport.h"

#include "transfer/ULogConvertOutputer.h"

#include <QDir>

#include <gtest/gtest.h>

#include <regex>

namespace {
// The log file's text with every time stamp and elapsed time masked.
std::string Masked(const std::string& text)
{
    // Matches a stamp such as `[YYYY-MM-DD HH.MM.SS.mmm] ` at the start of each log line.
    static const std::regex stamp(R"(\[\d{4}-\d{2}-\d{2} \d{2}\.\d{2}\.\d{2}\.\d{3}\] )");
    // Hours take two or more digits, so an elapsed time of 100 hours or more is still masked.
    static const std::regex elapsed(R"(Elapsed: \d{2,}:\d{2}:\d{2}\.\d{3})");
    return std::regex_replace(std::regex_replace(text, stamp, "[T] "), elapsed, "Elapsed: E");
}

// Outputer bound to a converter as an executor binds it.
struct TBoundJob {
    TFakeConverter Converter;
    TLogConvertOutputer Outputer;
    explicit TBoundJob(const std::string& logFile)
    {
        Outputer.SetLogFileName(logFile);
        Outputer.SetStatus(&Converter.GetStatus());
        // Prepare needs the status set first; without it, it throws (see
        // PrepareWithoutStatusRaises).
        Outputer.Prepare();
    }
};

// Receives the five events as text.
class TRecordingOutputer : public TConvertOutputer {
public:
    std::vector<std::string> Events;
    void DoRecordError(TConvertStatus&) override { Events.push_back("RecordError"); }
    void DoAbort(TConvertStatus&) override { Events.push_back("Abort"); }
    void DoStart(TConvertStatus&) override { Events.push_back("Start"); }
    void DoFinish(TConvertStatus&) override { Events.push_back("Finish"); }
    void DoProgress(TConvertStatus&) override { Events.push_back("Progress"); }
};
}

TEST(LogConvertOutputer, WritesRecordErrorsAbortAndSummary)
{
    const struct {
        const char* Name;
        int Offered;
        std::set<int> Failing;
        int MaxErrors;
        // Offered records minus failed ones give the summary count, for example 5 - 2 = 3. A
        // MaxErrors of 0 never aborts. With a limit of 1, the second failure logs the abort line
        // and the run ends with 0 records.
        const char* Expected;
    } cases[] = {
        {"no records", 0, {}, 0, "[T] 0 records    Elapsed: E\r\n"},
        {"no failures", 3, {}, 0, "[T] 3 records    Elapsed: E\r\n"},
        {"failures",
         5,
         {2, 5},
         0,
         "[T] rec2\r\nboom 2\r\n"
         "[T] rec5\r\nboom 5\r\n"
         "[T] 3 records    Elapsed: E.  2 rows can not convert.\r\n"},
        {"error limit",
         5,
         {1, 2, 3},
         1,
         "[T] rec1\r\nboom 1\r\n"
         "[T] rec2\r\nboom 2\r\n"
         "[T] Maxinum error count (1) exceeded. \r\n"
         "[T] 0 records    Elapsed: E.  2 rows can not convert.\r\n"},
    };
    for (const auto& c : cases) {
        TTempDir dir;
        TBoundJob job(dir.File("job.log"));
        job.Converter.Offered = c.Offered;
        job.Converter.Failing = c.Failing;
        job.Converter.SetMaxErrorCount(c.MaxErrors);
        EXPECT_TRUE(job.Converter.Execute()) << c.Name;
        EXPECT_EQ(Masked(ReadWholeFile(dir.File("job.log"))), c.Expected) << c.Name;
    }
}

TEST(LogConvertOutputer, RunsAppendToTheLogFile)
{
    TTempDir dir;
    TBoundJob job(dir.File("job.log"));
    job.Converter.Offered = 2;
    // The outputer and log file are kept between runs, so the second summary line is appended
    // after the first.
    job.Converter.Execute();
    job.Converter.Offered = 1;
    job.Converter.Execute();
    EXPECT_EQ(Masked(ReadWholeFile(dir.File("job.log"))),
              "[T] 2 records    Elapsed: E\r\n[T] 1 records    Elapsed: E\r\n");
}

TEST(LogConvertOutputer, SummaryShowsElapsedTimeWithMilliseconds)
{
    TConvertStatus status;
    status.Start();
    // Moving the start tick back 3250 ms makes the elapsed time at least 3.25 s. The 60 s upper
    // bound leaves room for a slow test machine.
    status.StartTick -= 3250;
    status.Processed = 10;
    status.Failed = 2;
    const std::string line = TLogConvertOutputer::FormatSummary(status);
    static const std::regex format(
        R"(10 records    Elapsed: (\d{2}):(\d{2}):(\d{2})\.(\d{3})\.  2 rows can not convert\.)");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, format)) << line;
    // Converts HH:MM:SS.mmm to milliseconds; for example, 00:00:03.250 gives 3250.
    const double ms = std::stod(m[1]) * 3600000 + std::stod(m[2]) * 60000 + std::stod(m[3]) * 1000 + std::stod(m[4]);
    EXPECT_GE(ms, 3250);
    EXPECT_LT(ms, 3250 + 60000);
}

// Notices and an incomplete result follow the failed rows, each a sentence.
TEST(LogConvertOutputer, SummaryCountsNoticesAndNamesAnIncompleteResult)
{
    const struct {
        int Failed;
        int Notices;
        const char* Note;
        const char* Tail;
    } cases[] = {
        {0, 0, "", "\\.\\d{3}"},
        {0, 1, "", "\\.\\d{3}\\.  1 notice, please see log\\."},
        {2, 3, "", "\\.\\d{3}\\.  2 rows can not convert\\.  3 notices, please see log\\."},
        {0, 0, "Kept as it was.", "\\.\\d{3}\\.  Kept as it was\\."},
        {1, 2, "Kept as it was.", "\\.\\d{3}\\.  1 rows can not convert\\.  2 notices, please see log\\.  Kept as it was\\."},
    };
    for (const auto& c : cases) {
        TConvertStatus status;
        status.Processed = 4;
        status.Failed = c.Failed;
        status.Notices = c.Notices;
        status.FinishNote = c.Note;
        const std::string line = TLogConvertOutputer::FormatSummary(status);
        EXPECT_TRUE(std::regex_match(line, std::regex(std::string("4 records    Elapsed: \\d{2}:\\d{2}:\\d{2}") + c.Tail)))
            << line;
    }
}

TEST(LogConvertOutputer, NoLogFileWritesNothing)
{
    TTempDir dir;
    TBoundJob job("");
    job.Converter.Offered = 2;
    job.Converter.Failing = {1};
    EXPECT_TRUE(job.Converter.Execute());
    // With no log file name, WriteLine writes nothing and does not throw.
    EXPECT_NO_THROW(job.Outputer.WriteLine("line"));
    EXPECT_TRUE(QDir(QString::fromStdString(dir.Path())).isEmpty());
}

TEST(LogConvertOutputer, UnwritableLogFileDoesNotStopTheJob)
{
    TTempDir dir;
    // The log's parent folder does not exist, so the file cannot be opened.
    TBoundJob job(dir.File("missing/job.log"));
    job.Converter.Offered = 3;
    job.Converter.Failing = {2};
    // When the log cannot be written, its lines go to stderr, including the file name, the record
    // error and the summary.
    testing::internal::CaptureStderr();
    bool result = false;
    EXPECT_NO_THROW(result = job.Converter.Execute());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result);
    EXPECT_EQ(job.Converter.Converted(), 3);
    EXPECT_NE(err.find("missing/job.log"), std::string::npos) << err;
    EXPECT_NE(err.find("rec2\r\nboom 2"), std::string::npos) << err;
    EXPECT_NE(err.find("2 records    Elapsed: "), std::string::npos) << err;
}

TEST(ConvertOutputer, PrepareBindsTheStatusEvents)
{
    TFakeConverter converter;
    converter.Offered = 3;
    converter.TotalToReport = 3;
    converter.Failing = {1, 2};
    converter.SetMaxErrorCount(1);
    TRecordingOutputer first, second;
    first.SetStatus(&converter.GetStatus());
    first.Prepare();
    second.SetStatus(&converter.GetStatus());
    second.Prepare();  // replaces the first binding
    converter.Execute();
    EXPECT_TRUE(first.Events.empty());
    // Each failed record gives RecordError then Progress. The second failure goes past the limit
    // of 1, so Abort comes before Finish.
    EXPECT_EQ(second.Events, (std::vector<std::string>{"Start", "RecordError", "Progress", "RecordError",
                                                       "Progress", "Abort", "Finish"}));
}

TEST(ConvertOutputer, PrepareWithoutStatusRaises)
{
    TRecordingOutputer outputer;
    EXPECT_THROW(outputer.Prepare(), std::runtime_error);
}
