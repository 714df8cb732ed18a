/*
 * Tests the per-user settings helpers and RegexFindAll. The fixture points XDG_CONFIG_HOME at a
 * fresh temporary folder and puts the variable back afterwards, so the application data folder,
 * conf.ini and the exception log resolve under it. Reads and writes of [App] keys are checked for
 * fresh, edited, damaged and blocked files. The regex cases check that captured groups are
 * returned when an expression has them and whole matches otherwise, and that each call replaces
 * the list.
 */
#include "TestSupport.h"

#include "core/UAppSettings.h"
#include "core/UAppUtils.h"
#include "core/UTextConv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

namespace {
// Points the per-user configuration location at a fresh temporary folder for
// the length of one test.
class AppSettings : public ::testing::Test {
protected:
    TTempDir Home;
    std::string SavedConfigHome;

    void SetUp() override
    {
        // getenv returns null when the variable is unset, and a null pointer must not be turned
        // into a std::string, so an empty string is saved instead.
        SavedConfigHome = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", Home.Path().c_str(), 1);
    }
    void TearDown() override { setenv("XDG_CONFIG_HOME", SavedConfigHome.c_str(), 1); }
};
}

TEST_F(AppSettings, FoldersLieInTheConfigurationLocation)
{
    // The plain concatenation relies on Home.Path() ending with a slash.
    EXPECT_EQ(GetAppDataDir(), Home.Path() + "SqliteQuillary/");
    EXPECT_EQ(GetConfIniFileName(), Home.Path() + "SqliteQuillary/conf.ini");
    EXPECT_EQ(GetExceptionLogFileName(), Home.Path() + "SqliteQuillary/exception.log");
    EXPECT_FALSE(QDir(ToQ(GetAppDataDir())).exists());  // the query creates nothing

    ASSERT_TRUE(EnsureAppDataDir());
    // The created folder is open to its owner only, with mode 0700.
    struct stat info {};
    ASSERT_EQ(::stat(GetAppDataDir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(AppSettings, MachineTexts)
{
    const std::string documents = GetDocumentsDir();
    // The documents folder lies under the home folder and ends with a slash.
    EXPECT_EQ(documents, FromQ(QDir::homePath()) + "/Documents/");
    EXPECT_EQ(GetOSName(), "Linux64");
    const char separator = GetDecimalSeparator();
    // The separator depends on the locale, so either form is accepted.
    EXPECT_TRUE(separator == '.' || separator == ',') << separator;
}

TEST_F(AppSettings, WriteInFreshProfileCreatesFolderAndFile)
{
    EXPECT_EQ(ReadAppSetting("NotNotifyUpdate"), "");  // no file yet
    WriteAppSetting("NotNotifyUpdate", "0");
    // A fresh write creates the folder and the file with LF line ends and the key spelled as
    // given; reads ignore the case of the key.
    EXPECT_EQ(ReadWholeFile(GetConfIniFileName()), "[App]\nNotNotifyUpdate=0\n");
    EXPECT_EQ(ReadAppSetting("NotNotifyUpdate"), "0");
    EXPECT_EQ(ReadAppSetting("notnotifyupdate"), "0");
    EXPECT_EQ(ReadAppSetting("ShowTaskListOnLaunch"), "");
}

TEST_F(AppSettings, WriteKeepsOtherKeysAndSections)
{
    ASSERT_TRUE(EnsureAppDataDir());
    WriteWholeFile(GetConfIniFileName(), "; kept\r\n[Other]\r\nA=1\r\n\r\n[App]\r\nFont=Mono,10\r\nCheckUpdateDate=20240101\r\n");
    // An existing key is replaced in place and a new one is appended to [App]. Comments, other
    // sections and the file's CR LF line ends are kept.
    WriteAppSetting("CheckUpdateDate", "20240315");
    WriteAppSetting("ShowTaskListOnLaunch", "-1");
    EXPECT_EQ(ReadWholeFile(GetConfIniFileName()),
              "; kept\r\n[Other]\r\nA=1\r\n\r\n[App]\r\nFont=Mono,10\r\nCheckUpdateDate=20240315\r\n"
              "ShowTaskListOnLaunch=-1\r\n");
    // Each read opens the file anew: a change made behind our back is seen.
    WriteWholeFile(GetConfIniFileName(), "[App]\nFont=Serif\n");
    EXPECT_EQ(ReadAppSetting("Font"), "Serif");
}

TEST_F(AppSettings, BadFilesReadAsEmpty)
{
    ASSERT_TRUE(EnsureAppDataDir());
    // Empty, malformed, binary and key-less files all read as an empty value rather than raising.
    for (const char* content : {"", "garbage\n=\n[App\nFont\n", "\xff\xfe\x00\x01", "[App]\n"}) {
        WriteWholeFile(GetConfIniFileName(), content);
        EXPECT_EQ(ReadAppSetting("Font"), "") << content;
    }
    // A folder where the file should be cannot be read or written.
    QFile::remove(ToQ(GetConfIniFileName()));
    // mkpath creates a folder at the very path of the settings file.
    ASSERT_TRUE(QDir().mkpath(ToQ(GetConfIniFileName())));
    EXPECT_EQ(ReadAppSetting("Font"), "");
    // Reading still yields an empty value, but writing raises runtime_error.
    EXPECT_THROW(WriteAppSetting("Font", "x"), std::runtime_error);
}

TEST(RegexFindAll, GroupsOrWholeMatches)
{
    const struct {
        const char* Text;
        const char* Expression;
        TStringList Expected;
    } cases[] = {
        {"a1b22", "([0-9]+)", {"1", "22"}},
        {"a1b22", "[0-9]+", {"1", "22"}},
        {"a1b22", "([a-z])([0-9]+)", {"a", "1", "b", "22"}},
        {"", "([0-9]+)", {}},
        {"", "(", {}},  // an empty text never reaches the engine
        {"abc", "x", {}},
        {"ab", "(a)|(b)", {"a", "", "", "b"}},  // a group that took no part is empty
        {"A1", "a", {}},                        // case-sensitive
        {"a\nb", "a.b", {"a\nb"}},              // "." matches a line break
        {"x\ny", "^y", {}},                     // "^" only at the start of the text
        {"2021-04-11", "(\\d{4})-(\\d{2})-(\\d{2})", {"2021", "04", "11"}},
        {"aaa", "a+", {"aaa"}},  // greedy
        {"ü1é2", "([^0-9])", {"ü", "é"}},
    };
    for (const auto& c : cases) {
        // The list starts with a stale entry, to show that each call replaces the list instead of
        // appending to it.
        TStringList list{"old"};
        RegexFindAll(c.Text, c.Expression, list);
        EXPECT_EQ(list, c.Expected) << c.Text << " / " << c.Expression;
    }
}

TEST(RegexFindAll, EmptyMatchesMoveOn)
{
    TStringList list;
    // An empty match moves on by one character, so "abc" gives four empty matches: one before each
    // letter and one at the end.
    RegexFindAll("abc", "x*", list);
    EXPECT_EQ(list, (TStringList{"", "", "", ""}));
    // "baa" gives an empty match before b, then "aa", then one more empty match at the end of the
    // text.
    RegexFindAll("baa", "a*", list);
    EXPECT_EQ(list, (TStringList{"", "aa", ""}));
    // An empty group on a two-character text matches at positions 0, 1 and 2, giving three
    // entries.
    RegexFindAll("ab", "()", list);
    EXPECT_EQ(list.size(), 3u);
}

TEST(RegexFindAll, BadExpressionRaisesWithEmptyList)
{
    TStringList list{"old"};
    try {
        // The error message quotes the bad expression, and the list is left empty.
        RegexFindAll("abc", "([0-9]", list);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("([0-9]"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(list.empty());
}
