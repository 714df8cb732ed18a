/*
 * Checks the logging pieces: TLogger's line prefixes, per-appender level filtering and isolation
 * from a failing appender. It also covers the case-insensitive TLog registry, TMemoryLogAppender's
 * timestamp format and length cap, and TFileLogAppender's file output. The last two tests cover
 * TExceptionStat collecting errors logged to the global logger between Start and Stop, and
 * TDebugHelper capturing every global line. Each logger line is "[level]\t" plus the message, and
 * each appender adds its own stamp and CR LF.
 */
#include "TestSupport.h"

#include "core/UAppUtils.h"
#include "core/UDebugHelper.h"
#include "core/UExceptionStat.h"
#include "core/UFileLogAppender.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "core/UMemoryLogAppender.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace {
// Keeps every line it is handed, in order, so tests can inspect what the logger delivered.
class TRecordingAppender : public TLogAppender {
public:
    std::vector<std::string> Lines;
    void Append(const std::string& line) override { Lines.push_back(line); }
};

// Throws on every line, to check that the logger contains appender failures.
class TThrowingAppender : public TLogAppender {
public:
    void Append(const std::string&) override { throw std::runtime_error("appender broke"); }
};
}

TEST(Logger, PrefixesPerLevel)
{
    const struct {
        int Level;
        const char* Expected;
    } cases[] = {
        {0, "[debug]\tm"}, {1, "[info]\tm"}, {2, "[warn]\tm"}, {3, "[error]\tm"},
        {4, "[fatal]\tm"}, {7, "[debug]\tm"}, {-1, "[debug]\tm"},
    };
    // Levels outside 0 to 4, such as 7 and -1, get the debug prefix.
    for (const auto& c : cases)
        EXPECT_EQ(TLogger::FormatLine(c.Level, "m"), c.Expected) << c.Level;
}

TEST(Logger, AppenderLevelFiltersLines)
{
    TLogger logger;
    TRecordingAppender all, errors;
    // With the error level set, the appender receives only levels 3 (error) and 4 (fatal).
    errors.SetErrorLevel();
    logger.AddAppender(&all);
    logger.AddAppender(&errors);
    for (int level = 0; level <= 4; ++level)
        logger.Log(level, "x");
    EXPECT_EQ(all.Lines.size(), 5u);
    ASSERT_EQ(errors.Lines.size(), 2u);
    EXPECT_EQ(errors.Lines[0], "[error]\tx");
    EXPECT_EQ(errors.Lines[1], "[fatal]\tx");

    logger.RemoveAppender(&errors);
    logger.RemoveAppender(&errors);  // not there any more: nothing happens
    logger.Error("y");
    EXPECT_EQ(errors.Lines.size(), 2u);
    EXPECT_EQ(all.Lines.back(), "[error]\ty");
}

TEST(Logger, FailingAppenderDoesNotStopOthersOrCaller)
{
    TLogger logger;
    TThrowingAppender broken;
    TRecordingAppender after;
    logger.AddAppender(&broken);
    logger.AddAppender(&after);
    // The exception from the first appender does not reach the caller, and the appender added
    // after it still gets the line.
    EXPECT_NO_THROW(logger.Error("kept"));
    ASSERT_EQ(after.Lines.size(), 1u);
    EXPECT_EQ(after.Lines[0], "[error]\tkept");
}

TEST(Log, RegistryIgnoresLetterCase)
{
    // Names are matched without regard to letter case, and each distinct name has its own logger.
    EXPECT_EQ(TLog::GetLogger("global"), TLog::Global());
    EXPECT_EQ(TLog::GetLogger("GLOBAL"), TLog::Global());
    EXPECT_NE(TLog::GetLogger("cmdline"), TLog::Global());
    EXPECT_EQ(TLog::GetLogger("CmdLine"), TLog::GetLogger("cmdline"));
}

TEST(MemoryLogAppender, TrimsOnEvery1001stAppend)
{
    TMemoryLogAppender appender;
    appender.SetMaxLength(1024);
    const std::string longLine(100, 'x');
    for (int i = 0; i < 1000; ++i)
        appender.AppendStamped("2024-03-05 14:07:09:042", longLine);
    EXPECT_EQ(appender.LineCount(), 1000u);  // no test yet: all kept
    appender.AppendStamped("2024-03-05 14:07:09:042", "last");
    const std::string text = appender.GetText();
    EXPECT_EQ(text.size(), 1024u);
    // Trimming keeps exactly 1024 characters from the end, with the newest line last, and marks
    // the cut front with dots.
    EXPECT_EQ(text.substr(0, 6), "......");
    EXPECT_EQ(text.substr(text.size() - 7), "\tlast\r\n");
    // The next test comes 1001 appends later.
    for (int i = 0; i < 1000; ++i)
        appender.AppendStamped("s", longLine);
    EXPECT_GT(appender.GetText().size(), 1024u);
    appender.AppendStamped("s", longLine);
    EXPECT_EQ(appender.GetText().size(), 1024u);
}

TEST(MemoryLogAppender, NoCapNeverTrims)
{
    TMemoryLogAppender appender;
    for (int i = 0; i < 3000; ++i)
        appender.AppendStamped("s", std::string(50, 'y'));
    // Without SetMaxLength there is no cap, so all 3000 lines stay.
    EXPECT_EQ(appender.LineCount(), 3000u);
}

TEST(MemoryLogAppender, EntryFormatAndClear)
{
    TMemoryLogAppender appender;
    EXPECT_EQ(appender.GetText(), "");
    appender.Append("[debug]\tStart app");
    const QRegularExpression pattern(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}:\\d{3}\t\\[debug\\]\tStart app\r\n$"));
    EXPECT_TRUE(pattern.match(QString::fromStdString(appender.GetText())).hasMatch()) << appender.GetText();
    appender.Clear();
    EXPECT_EQ(appender.GetText(), "");
}

TEST(FileLogAppender, WritesStampedLinesInCallOrder)
{
    TTempDir dir;
    const std::string file = dir.File("log.txt");
    TFileLogAppender appender(file);
    TLogger logger;
    logger.AddAppender(&appender);
    logger.Info("first");
    logger.Error("second \xC3\xA9");
    const std::string text = ReadWholeFile(file);
    // The file appender brackets its stamp, uses '.' inside the time, and keeps UTF-8 text as
    // written. Lines appear in call order.
    const QRegularExpression pattern(QStringLiteral(
        "^\\[\\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}\\.\\d{3}\\] \\[info\\]\tfirst\r\n"
        "\\[\\d{4}-\\d{2}-\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}\\.\\d{3}\\] \\[error\\]\tsecond \u00e9\r\n$"));
    EXPECT_TRUE(pattern.match(QString::fromUtf8(text.c_str())).hasMatch()) << text;
}

TEST(FileLogAppender, EmptyNameOrUnwritableFileNeverThrows)
{
    TFileLogAppender empty("");
    EXPECT_NO_THROW(empty.Append("nothing"));
    TFileLogAppender missingFolder("/nonexistent-folder-for-test/sub/log.txt");
    // The appender swallows its write failure. The lower-level AppendLogLine throws on the same
    // path.
    EXPECT_NO_THROW(missingFolder.Append("goes to stderr"));
    EXPECT_THROW(AppendLogLine("/nonexistent-folder-for-test/sub/log.txt", "x"), std::runtime_error);
}

TEST(ExceptionStat, HasErrorsOnlyBetweenStartAndStop)
{
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TLog::Global()->Error("before start");
    // Errors logged before Start are not collected. Info lines never count.
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TExceptionStat::Start();
    TLog::Global()->Info("info is not an error");
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TLog::Global()->Error("an error");
    EXPECT_TRUE(TExceptionStat::HasErrors());
    TExceptionStat::Clear();
    EXPECT_FALSE(TExceptionStat::HasErrors());

    TLog::Global()->Error("attempt to write a readonly database");
    TLog::Global()->Error("a later error");
    ReportedExceptions().clear();
    // The report is the heading, then CR LF, then the first error since the last clear. Reporting
    // clears the errors, so a second call reports nothing.
    TExceptionStat::ReportIfErrors("Lob Import Has Exception.");
    ASSERT_EQ(ReportedExceptions().size(), 1u);
    // The heading, and the first error of the run beneath it.
    EXPECT_EQ(ReportedExceptions()[0], "Lob Import Has Exception.\r\nattempt to write a readonly database");
    EXPECT_FALSE(TExceptionStat::HasErrors());
    TExceptionStat::ReportIfErrors("not again");
    EXPECT_EQ(ReportedExceptions().size(), 1u);

    TLog::Global()->Error("pending");
    TExceptionStat::Stop();
    // Stop discards the pending error, and HasErrors is false afterwards.
    EXPECT_FALSE(TExceptionStat::HasErrors());
    ReportedExceptions().clear();
}

TEST(DebugHelper, CollectsEverythingOnGlobal)
{
    TDebugHelper::ClearLog();
    TLog::Global()->Debug("debug line for the log");
    // The global logger feeds the debug helper's log, including debug-level lines.
    EXPECT_NE(TDebugHelper::GetLog().find("[debug]\tdebug line for the log\r\n"), std::string::npos);
    TDebugHelper::ClearLog();
    EXPECT_EQ(TDebugHelper::GetLog(), "");
}
