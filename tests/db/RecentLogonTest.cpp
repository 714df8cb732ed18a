/*
 * Tests the list of recent logons: TStoreInfoDesc reads and writes one "time|ini file|description"
 * line, TStoreInfoMRUList keeps such lines newest first in a list file in the configuration
 * folder, and TSqliteDBLogonOption saves a logon's settings to a per-logon ini file and loads them
 * back by description. Relisting a description moves it to the top and deletes its older ini file,
 * and going over the list's capacity drops the oldest entry with its file. Only files named the
 * way the program names them inside the configuration folder are ever deleted. The fixture gives
 * each test a fresh configuration folder.
 */
#include "LogonTestSupport.h"

#include "core/UAppUtils.h"
#include "core/UTextFileUtils.h"
#include "db/UStoreInfoDesc.h"
#include "db/UStoreInfoMRUList.h"
#include "db/USqliteDBLogonOption.h"
#include "core/UIniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

namespace {
// A per-logon file named as the program names them, second s of one minute.
std::string OwnFile(int s)
{
    // The second is padded to two digits, so OwnFile(1) ends in "_10_20_01.ini"; the file gets
    // real content so deletion can be seen through Exists.
    const std::string file = GetAppDataDir() + "Sqlite_2021_04_11_10_20_" + (s < 10 ? "0" : "") + std::to_string(s) +
                             ".ini";
    WriteWholeFile(file, "[Sqlite]\n");
    return file;
}

// A fixed time keeps the description the only field that matters when the list compares entries.
TStoreInfoDesc Desc(const std::string& iniFile, const std::string& description)
{
    TStoreInfoDesc desc;
    desc.Time = "2021-04-11 10:20:30";
    desc.IniFile = iniFile;
    desc.Description = description;
    return desc;
}

// Reads descriptions in list order, where index 0 is the newest entry.
TStringList Descriptions(const TStoreInfoMRUList& list)
{
    TStringList result;
    TStoreInfoDesc desc;
    for (int i = 0; i < list.Count(); ++i) {
        list.GetItem(i, desc);
        result.push_back(desc.Description);
    }
    return result;
}

TStringList FileLines(const std::string& file)
{
    TStringList lines;
    SplitTextLines(ReadWholeFile(file), lines);
    return lines;
}

// The temporary configuration home lives as long as each test, so list files and per-logon files
// start out absent.
class RecentLogon : public ::testing::Test {
protected:
    TTempConfigHome ConfigHome;
};
}

TEST(StoreInfoDesc, LineFormAndParse)
{
    TStoreInfoDesc desc;
    const struct {
        const char* Line;
        bool Valid;
        const char* Time;
        const char* IniFile;
        const char* Description;
    } cases[] = {
        {"2021-04-11 10:20:30|/c/Sqlite_x.ini|/data/a.db", true, "2021-04-11 10:20:30", "/c/Sqlite_x.ini",
         "/data/a.db"},
        {" t|f|/data/a|b.db \r", true, "t", "f", "/data/a|b.db"},
        {"||", true, "", "", ""},
        {"t|f", false, "", "", ""},
        {"", false, "", "", ""},
    };
    for (const auto& c : cases) {
        // Each case starts from non-empty fields, so the failing cases show that Parse clears all
        // three fields when it returns false.
        desc = Desc("old", "old");
        EXPECT_EQ(desc.Parse(c.Line), c.Valid) << c.Line;
        EXPECT_EQ(desc.Time, c.Time);
        EXPECT_EQ(desc.IniFile, c.IniFile);
        EXPECT_EQ(desc.Description, c.Description);
        if (c.Valid) {
            // Parsing trims spaces and "\r", and the description keeps every "|" after the second
            // one, so Format of a valid line gives back the trimmed line.
            EXPECT_EQ(desc.Format(), TrimText(c.Line));
        }
    }
}

TEST_F(RecentLogon, SavedLogonComesBackFromTheList)
{
    TSqliteDBLogonOption option;
    option.OpenRecentList("");
    // An empty list name gives "recent_sqlite_list.txt"; a name such as "Source" is put in lower
    // case between "recent_" and "_sqlite_list.txt", as the end of this test shows.
    EXPECT_EQ(option.GetRecentList()->FileName(), GetAppDataDir() + "recent_sqlite_list.txt");
    option.Database = "/data/a.db";
    option.Password = "secret";
    option.SavePassword = true;
    option.UseUnicode = "True";
    option.SaveRecent("/data/a.db");

    const std::string iniFile = option.GetRecentList()->FindFile("/data/a.db");
    // The name is "Sqlite_" plus 19 digits and underscores, such as 2021_04_11_10_20_30; the file
    // is readable by its owner only, since it can hold the password.
    EXPECT_TRUE(std::regex_match(iniFile, std::regex(GetAppDataDir() + "Sqlite_[0-9_]{19}\\.ini")));
    EXPECT_TRUE(TIniFile(iniFile).SectionExists("Sqlite"));
    EXPECT_EQ(FileMode(iniFile), 0600u);
    const TStringList lines = FileLines(option.GetRecentList()->FileName());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}\\|.*\\|/data/a\\.db")));

    TSqliteDBLogonOption other;
    other.OpenRecentList("");
    // FillRecentList replaces whatever the list held before rather than appending to it.
    TStringList items{"stale"};
    other.FillRecentList(items);
    EXPECT_EQ(items, TStringList{"/data/a.db"});
    other.LoadRecent("/DATA/A.DB");  // found without regard to letter case
    EXPECT_EQ(other.Database, "/data/a.db");
    EXPECT_EQ(other.Password, "secret");
    EXPECT_EQ(other.UseUnicode, "True");

    // An unknown description resets the fields to their defaults instead of keeping the last
    // loaded values.
    other.LoadRecent("/not/listed.db");  // defaults
    EXPECT_EQ(other.Database, "");
    EXPECT_EQ(other.Password, "");

    TSqliteDBLogonOption source;
    source.OpenRecentList("Source");
    EXPECT_EQ(source.GetRecentList()->FileName(), GetAppDataDir() + "recent_source_sqlite_list.txt");
    EXPECT_EQ(source.GetRecentList()->Count(), 0);
}

// Two logons of one file within a second share the per-logon file name: the
// file of the remaining entry is never deleted.
TEST_F(RecentLogon, RepeatedLogonLeavesOneEntryWithItsFile)
{
    TSqliteDBLogonOption option;
    option.OpenRecentList("");
    option.Database = "/data/a.db";
    // Both saves fall in one second and name the same per-logon file, so deleting the relisted
    // entry's old file would remove the file the new entry uses.
    option.SaveRecent("/data/a.db");
    option.SaveRecent("/data/a.db");
    ASSERT_EQ(option.GetRecentList()->Count(), 1);
    EXPECT_TRUE(Exists(option.GetRecentList()->FindFile("/data/a.db")));
}

// Logons of two files within one second: each entry keeps a file of its own.
TEST_F(RecentLogon, LogonsWithinOneSecondKeepTheirOwnFiles)
{
    TSqliteDBLogonOption option;
    option.OpenRecentList("");
    // A second may end between the two saves: then the names differ anyway,
    // and a further try finds two saves within one second.
    TStoreInfoDesc first, second;
    // The first attempt always runs, and up to two more run only while the two saves got different
    // times, that is, while a second ended between them.
    for (int attempt = 0; attempt < 3 && (attempt == 0 || first.Time != second.Time); ++attempt) {
        for (const char* database : {"/data/a.db", "/data/b.db"}) {
            option.Database = database;
            option.SaveRecent(database);
        }
        // Index 1 holds the earlier save of "/data/a.db" and index 0 the later save of
        // "/data/b.db".
        option.GetRecentList()->GetItem(1, first);
        option.GetRecentList()->GetItem(0, second);
    }
    ASSERT_EQ(first.Time, second.Time);
    EXPECT_NE(first.IniFile, second.IniFile);
    // Cutting the 4 characters of ".ini" shows the second name is the first plus "_2", such as
    // "..._10_20_30_2.ini" after "..._10_20_30.ini".
    EXPECT_EQ(second.IniFile.substr(0, second.IniFile.size() - 4),
              first.IniFile.substr(0, first.IniFile.size() - 4) + "_2");
    EXPECT_TRUE(TStoreInfoMRUList::IsOwnLogonFile(second.IniFile));
    for (const TStoreInfoDesc* entry : {&first, &second}) {
        TSqliteDBLogonOption reread;
        reread.OpenRecentList("");
        reread.LoadRecent(entry->Description);
        EXPECT_EQ(reread.Database, entry->Description);
    }

    // A new logon of the first file drops the first file's settings only.
    option.Database = "/data/a.db";
    // Relisting "/data/a.db" deletes only the file of its own earlier entry, while "/data/b.db"
    // keeps its file and its settings.
    option.SaveRecent("/data/a.db");
    EXPECT_FALSE(Exists(first.IniFile));
    EXPECT_TRUE(Exists(second.IniFile));
    EXPECT_EQ(TIniFile(second.IniFile).ReadString("Sqlite", "Database"), "/data/b.db");
}

TEST_F(RecentLogon, RelistedDescriptionMovesToTopAndDropsItsOldFile)
{
    TStoreInfoMRUList list("sqlite", 20);
    const std::string first = OwnFile(1);
    list.Add(Desc(first, "/a.db"));
    list.Add(Desc(OwnFile(2), "/b.db"));
    const std::string again = OwnFile(3);
    // Adding "/a.db" a second time moves it to the top, deletes its first file and leaves two
    // lines in the list file instead of three.
    list.Add(Desc(again, "/a.db"));
    EXPECT_EQ(Descriptions(list), (TStringList{"/a.db", "/b.db"}));
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(list.FindFile("/a.db"), again);
    EXPECT_EQ(FileLines(list.FileName()).size(), 2u);
}

TEST_F(RecentLogon, TwentyFirstLogonRemovesTheOldest)
{
    TStoreInfoMRUList list("sqlite", 20);
    std::vector<std::string> files;
    // Twenty-one adds to a list of 20: the first entry and its file go, the newest is at index 0,
    // and index 20 is out of range.
    for (int i = 0; i < 21; ++i) {
        files.push_back(OwnFile(i));
        list.Add(Desc(files.back(), "/db" + std::to_string(i)));
    }
    EXPECT_EQ(list.Count(), 20);
    EXPECT_EQ(FileLines(list.FileName()).size(), 20u);
    EXPECT_FALSE(Exists(files[0]));
    EXPECT_TRUE(Exists(files[1]));
    TStoreInfoDesc newest;
    list.GetItem(0, newest);
    EXPECT_EQ(newest.Description, "/db20");
    EXPECT_THROW(list.GetItem(20, newest), std::out_of_range);

    // A list opened again from the file holds the same entries in the same order.
    TStoreInfoMRUList reopened("sqlite", 20);
    EXPECT_EQ(Descriptions(reopened), Descriptions(list));
}

TEST_F(RecentLogon, DescriptionWithEqualsSignIsFound)
{
    TStoreInfoMRUList list("sqlite", 20);
    const std::string file = OwnFile(1);
    list.Add(Desc(file, "/data/a=b.db"));
    EXPECT_EQ(list.FindFile("/data/a=b.db"), file);
    TStoreInfoMRUList reopened("sqlite", 20);
    EXPECT_EQ(reopened.FindFile("/data/a=b.db"), file);
    // The stored form turns "=" into "~", so after reopening either spelling finds the entry.
    EXPECT_EQ(reopened.FindFile("/data/a~b.db"), file);  // "=" is stored as "~"
}

TEST_F(RecentLogon, MalformedLinesArePassedOver)
{
    const std::string file = OwnFile(1);
    // "garbage" and "only|two" lack a second separator and the empty line holds nothing, so only
    // the "/a.db" line is loaded.
    WriteWholeFile(TStoreInfoMRUList::ListFileName("sqlite"),
                   "garbage\r\n2021-04-11 10:20:01|" + file + "|/a.db\r\nonly|two\r\n\r\n");
    TStoreInfoMRUList list("sqlite", 2);
    EXPECT_EQ(Descriptions(list), TStringList{"/a.db"});
    EXPECT_EQ(list.FindFile("/a.db"), file);

    // With capacity 2, adding two entries pushes "/a.db" out, and the list file is rewritten with
    // two lines.
    list.Add(Desc(OwnFile(2), "/b.db"));
    list.Add(Desc(OwnFile(3), "/c.db"));
    EXPECT_EQ(Descriptions(list), (TStringList{"/c.db", "/b.db"}));
    EXPECT_EQ(FileLines(list.FileName()).size(), 2u);
}

// A list file edited by hand cannot make the program delete a file that it
// did not name itself inside the configuration folder.
TEST_F(RecentLogon, OnlyOwnPerLogonFilesAreDeleted)
{
    // Five hand-written entries name files outside the folder, files with other names or
    // extensions, a file in a subfolder and a path that climbs out with "..".
    TTempDir outside;
    const std::string config = GetAppDataDir();
    const std::string outsideFile = outside.File("Sqlite_2021_04_11_10_20_30.ini");
    const std::string confIni = config + "conf.ini";
    const std::string database = config + "Sqlite_2021_04_11_10_20_30.db";
    const std::string nested = config + "sub/Sqlite_2021_04_11_10_20_30.ini";
    const std::string climbing = config + "../Sqlite_2021_04_11_10_20_30.ini";
    std::filesystem::create_directories(config + "sub");
    for (const std::string& file : {outsideFile, confIni, database, nested, climbing})
        WriteWholeFile(file, "keep");

    std::string text;
    int n = 0;
    for (const std::string& file : {outsideFile, confIni, database, nested, climbing})
        text += "t|" + file + "|/d" + std::to_string(n++) + "\r\n";
    WriteWholeFile(TStoreInfoMRUList::ListFileName("sqlite"), text);

    // Capacity 1 means adding one entry drops all five old ones, yet every file still holds
    // "keep".
    TStoreInfoMRUList list("sqlite", 1);
    list.Add(Desc(OwnFile(1), "/new.db"));
    EXPECT_EQ(Descriptions(list), TStringList{"/new.db"});
    for (const std::string& file : {outsideFile, confIni, database, nested, climbing})
        EXPECT_EQ(ReadWholeFile(file), "keep") << file;

    // The accepted names are a word, an underscore, six two-digit date and time fields and an
    // optional "_" plus digits, directly inside the configuration folder; a trailing "_", "_2x", a
    // one-digit field or a bare name without the folder is refused.
    EXPECT_TRUE(TStoreInfoMRUList::IsOwnLogonFile(config + "Sqlite_2021_04_11_10_20_30.ini"));
    EXPECT_TRUE(TStoreInfoMRUList::IsOwnLogonFile(config + "MsSql_2021_04_11_10_20_30.ini"));
    EXPECT_TRUE(TStoreInfoMRUList::IsOwnLogonFile(config + "Sqlite_2021_04_11_10_20_30_2.ini"));
    EXPECT_FALSE(TStoreInfoMRUList::IsOwnLogonFile(config + "Sqlite_2021_04_11_10_20_30_.ini"));
    EXPECT_FALSE(TStoreInfoMRUList::IsOwnLogonFile(config + "Sqlite_2021_04_11_10_20_30_2x.ini"));
    EXPECT_FALSE(TStoreInfoMRUList::IsOwnLogonFile(config + "Sqlite_2021_04_11_10_20_3.ini"));
    EXPECT_FALSE(TStoreInfoMRUList::IsOwnLogonFile("Sqlite_2021_04_11_10_20_30.ini"));
}
