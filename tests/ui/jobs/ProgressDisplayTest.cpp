/*
 * Tests the outputer that turns a converter's status into the progress bar, message, notice and
 * percent labels, and the memo. The fixture wires plain widgets into one outputer. Run clears it,
 * points it at a fake converter's status, prepares it, and then executes the converter, so the
 * widgets hold what the outputer wrote during and after the run. Fake converters are set up with a
 * record count, the records that fail or add notices, and the steps that throw. Some tests skip
 * Clear or call the monitor directly to check refresh steps and what carries over between runs.
 */
#include "transfer/FakeConverter.h"

#include "core/UTextConv.h"
#include "ui/jobs/UProgressConvertOutputer.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <gmock/gmock.h>
#include <set>
#include <stdexcept>
#include <gtest/gtest.h>

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;

namespace {
class ProgressDisplayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set once, so every test writes into the same five widgets.
        Outputer.SetControls(&Bar, &MessageLabel, &NotifyLabel, &PercentLabel, &Memo);
    }
    // The order is Clear, SetStatus, Prepare, Execute. Prepare must see the status before the
    // converter starts reporting.
    void Run(TFakeConverter& converter)
    {
        Outputer.Clear();
        Outputer.SetStatus(&converter.GetStatus());
        Outputer.Prepare();
        converter.Execute();
    }
    std::string Message() const { return FromQ(MessageLabel.text()); }
    std::string MemoText() const { return FromQ(Memo.toPlainText()); }

    QProgressBar Bar;
    QLabel MessageLabel, NotifyLabel, PercentLabel;
    QPlainTextEdit Memo;
    TProgressConvertOutputer Outputer;
};

TEST_F(ProgressDisplayTest, UpdateStepFollowsTheTotalUpToTheCap)
{
    // Below 100 the step is 1, from 100 it is 10, and from 1000 it is 100. From 10000 it is the
    // total over 100 rounded up, so 10001 gives 101. The result is capped at 1000, so 100001 stays
    // at 1000.
    const std::pair<int, int> cases[] = {{-1, 1},      {0, 1},       {99, 1},        {100, 10},
                                         {150, 10},    {999, 10},    {1000, 100},    {9999, 100},
                                         {10000, 100}, {10001, 101}, {25000, 250},   {100000, 1000},
                                         {100001, 1000}, {250000, 1000}};
    for (const auto& [total, step] : cases)
        EXPECT_EQ(Outputer.CalcUpdateStep(total), step) << total;
    Outputer.SetStepCap(50);
    // The lowered cap wins over the 250 that 25000 would give.
    EXPECT_EQ(Outputer.CalcUpdateStep(25000), 50);
}

TEST_F(ProgressDisplayTest, ProgressLineRefreshesOnlyOnMultiplesOfTheStep)
{
    TGUIProgressMonitor& monitor = Outputer.GetMonitor();
    monitor.SetTotal(1000);
    monitor.SetUpdateStep(100);
    monitor.SetStartTick(CurrentTickMs());
    // 200 is a multiple of the step 100, so the line, the percent label (200 of 1000 is 20 %) and
    // the bar all refresh.
    monitor.ShowProgress(200);
    EXPECT_THAT(Message(), MatchesRegex("200 records / 1000 records    Elapsed: 00:00:0[0-9]    Remaining: "
                                        "00:00:0[0-9]"));
    EXPECT_EQ(PercentLabel.text(), QStringLiteral("20 %"));
    EXPECT_EQ(Bar.value(), 200);
    // 250 is not a multiple of 100, so the line and the bar keep the 200 state.
    monitor.ShowProgress(250);
    EXPECT_THAT(Message(), StartsWith("200 records"));
    EXPECT_EQ(Bar.value(), 200);
    monitor.SetEstimated(true);
    // In estimated mode the total is shown as "1000 (estimated)".
    monitor.ShowProgress(300);
    EXPECT_THAT(Message(), StartsWith("300 records / 1000 (estimated) records"));
}

TEST_F(ProgressDisplayTest, RunWithRecordErrorsShowsThemAndTheSummary)
{
    TFakeConverter converter;
    converter.Offered = 10;
    converter.TotalToReport = 10;
    converter.Failing = {3, 7};
    // Records 3 and 7 fail, so 8 of the 10 convert and the summary counts 2 failed rows.
    Run(converter);
    EXPECT_THAT(Message(), MatchesRegex("8 records,    Elapsed: 00:00:00\\.[0-9]{3}\\.    2 rows can not convert\\."));
    // The first error's text follows the notice; the memo keeps them all.
    EXPECT_EQ(FromQ(NotifyLabel.text()), "Error, please see log.    \nrec3\nboom 3");
    // The notice is drawn in blue, set through the label's palette.
    EXPECT_EQ(NotifyLabel.palette().color(QPalette::WindowText), QColor(0, 0, 255));
    const std::string memo = MemoText();
    EXPECT_THAT(memo, HasSubstr("rec3\nboom 3\n"));
    EXPECT_THAT(memo, HasSubstr("rec7\nboom 7\n"));
    EXPECT_THAT(memo, EndsWith("2 rows can not convert."));
}

TEST_F(ProgressDisplayTest, UnknownTotalShowsTheCountWithoutAPercentage)
{
    TFakeConverter known;
    known.Offered = 4;
    known.TotalToReport = 4;
    Run(known);
    EXPECT_EQ(PercentLabel.text(), QStringLiteral("100 %"));

    // A merge does not clear between runs: the old percentage must not stay.
    TFakeConverter unknown;
    unknown.Offered = 5;
    unknown.Failing = {2};
    unknown.TotalToReport = TConvertStatus::UnknownTotal;
    std::string lineDuringRun;
    QString percentDuringRun = QStringLiteral("unset");
    // Samples the widgets when the fourth record is reported. By then record 2 has failed, so the
    // count reads 2, and with no total known the line shows "> 2" and no percentage.
    unknown.OnRecord = [&](int n) {
        if (n == 4) {
            lineDuringRun = Message();
            percentDuringRun = PercentLabel.text();
        }
    };
    Outputer.SetStatus(&unknown.GetStatus());
    Outputer.Prepare();
    unknown.Execute();
    EXPECT_THAT(lineDuringRun, StartsWith("2 records / > 2 records    Elapsed: "));
    EXPECT_EQ(percentDuringRun, QString());
    EXPECT_EQ(PercentLabel.text(), QString());
    EXPECT_THAT(Message(), StartsWith("4 records,"));
    // With an unknown total the bar is filled to its maximum at the end.
    EXPECT_EQ(Bar.value(), Bar.maximum());
}

TEST_F(ProgressDisplayTest, EveryFailingRecordRefreshesTheCountZero)
{
    TFakeConverter converter;
    converter.Offered = 150;
    converter.TotalToReport = 150;
    for (int i = 1; i <= 150; ++i)
        converter.Failing.insert(i);
    std::vector<std::string> lines;
    // Clearing after each read proves that every captured line came from a new refresh and not
    // from a leftover.
    converter.OnRecord = [&](int) {
        lines.push_back(Message());
        MessageLabel.clear();
    };
    Run(converter);
    // Step 10, yet every record refreshes: 0 is a multiple of every step.
    ASSERT_EQ(lines.size(), 150u);
    for (const std::string& line : lines)
        EXPECT_THAT(line, StartsWith("0 records / 150 records"));
    EXPECT_THAT(Message(), StartsWith("0 records,"));
}

TEST_F(ProgressDisplayTest, ClearEmptiesTheMemoAndLabelsForTheNextRun)
{
    TFakeConverter converter;
    converter.Offered = 3;
    converter.TotalToReport = 3;
    converter.Failing = {1};
    Run(converter);
    ASSERT_FALSE(Memo.toPlainText().isEmpty());
    Outputer.Clear();
    EXPECT_TRUE(Memo.toPlainText().isEmpty());
    EXPECT_TRUE(MessageLabel.text().isEmpty());
    EXPECT_TRUE(NotifyLabel.text().isEmpty());
    EXPECT_TRUE(PercentLabel.text().isEmpty());
    EXPECT_EQ(Bar.value(), 0);
}

TEST_F(ProgressDisplayTest, ErrorLimitTextFollowsTheNotice)
{
    TFakeConverter converter;
    converter.Offered = 10;
    converter.TotalToReport = 10;
    converter.Failing = {1, 2, 3};
    // With a limit of 2 and three failing records, the limit text follows the notice's four spaces
    // directly.
    converter.SetMaxErrorCount(2);
    Run(converter);
    EXPECT_THAT(FromQ(NotifyLabel.text()), StartsWith("Error, please see log.    Maxinum error count (2)"));
}

// Notices (a renamed file, an empty name) are lines of the log and a count
// in the summary; only a failed record brings the error notice.
TEST_F(ProgressDisplayTest, NoticesAreCountedNotShownAsErrors)
{
    struct TCase {
        std::set<int> Noting;
        std::set<int> Failing;
        const char* Summary;
        const char* Notify;
    };
    // Notices are singular for one and plural for more. A failure adds its own count before the
    // notices. With neither, the summary ends with the four spaces after the elapsed time. The
    // notice label stays empty unless a record fails.
    const TCase cases[] = {
        {{2, 4}, {}, "4 records,    Elapsed: 00:00:00\\.[0-9]{3}\\.    2 notices, please see log\\.", ""},
        {{1}, {}, "4 records,    Elapsed: 00:00:00\\.[0-9]{3}\\.    1 notice, please see log\\.", ""},
        {{1}, {3},
         "3 records,    Elapsed: 00:00:00\\.[0-9]{3}\\.    1 rows can not convert\\.    1 notice, please see log\\.",
         "Error, please see log.    \nrec3\nboom 3"},
        {{}, {}, "4 records,    Elapsed: 00:00:00\\.[0-9]{3}\\.    ", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Summary);
        TFakeConverter converter;
        converter.Offered = 4;
        converter.TotalToReport = 4;
        converter.Noting = c.Noting;
        converter.Failing = c.Failing;
        Run(converter);
        EXPECT_THAT(Message(), MatchesRegex(c.Summary));
        EXPECT_EQ(FromQ(NotifyLabel.text()), c.Notify);
        // Each noted record's name and note appear as lines of the memo.
        for (const int n : c.Noting)
            EXPECT_THAT(MemoText(), HasSubstr("rec" + std::to_string(n) + "\nnote " + std::to_string(n) + "\n"));
    }
}

// A job that ends with an error shows the first error on the progress page;
// the memo has every line.
TEST_F(ProgressDisplayTest, AJobErrorShowsTheFirstErrorText)
{
    TFakeConverter failsBeforeStart;
    failsBeforeStart.FailIn = {"Prepare"};
    Outputer.Clear();
    Outputer.SetStatus(&failsBeforeStart.GetStatus());
    Outputer.Prepare();
    // The failure in Prepare throws before any record is converted, so DoJobError's own text
    // follows the notice.
    EXPECT_THROW(failsBeforeStart.Execute(), std::runtime_error);
    Outputer.DoJobError("Cannot read the columns of the table \"t\": no such table: t");
    EXPECT_EQ(FromQ(NotifyLabel.text()),
              "Error, please see log.    \nCannot read the columns of the table \"t\": no such table: t");

    TFakeConverter failsLater;
    failsLater.Offered = 5;
    failsLater.Failing = {2};
    failsLater.FailIn = {"AfterLoop"};
    // Run clears the notice left by the first part. Record 2 fails and then AfterLoop throws, and
    // the notice stays empty until DoJobError is called.
    EXPECT_THROW(Run(failsLater), std::runtime_error);
    EXPECT_TRUE(NotifyLabel.text().isEmpty());
    Outputer.DoJobError("fails in AfterLoop");
    // The first record error is shown, not the job error. The memo ends with both, in the order
    // they happened.
    EXPECT_EQ(FromQ(NotifyLabel.text()), "Error, please see log.    \nrec2\nboom 2");
    EXPECT_THAT(MemoText(), EndsWith("rec2\nboom 2\nfails in AfterLoop"));
}
}
