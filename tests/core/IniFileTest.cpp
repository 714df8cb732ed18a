/*
 * Tests TIniFile, which loads an INI file, answers case-insensitive section and key lookups, edits
 * only the lines that a write touches, and saves on UpdateFile. The Rewrite helper writes the
 * given content, applies one change and returns the saved text, so each edit case compares whole
 * files. Further tests cover integer and boolean parsing, reading back written values, missing and
 * unreadable files, and saving, where an existing file keeps its mode and a private file is set to
 * 0600.
 */
#include "TestSupport.h"

#include "core/UIniFile.h"

#include <QDir>

#include <gtest/gtest.h>

#include <climits>

#include <sys/stat.h>

namespace {
class IniFile : public ::testing::Test {
protected:
    TTempDir Dir;
    // Name is initialized from Dir, which works because Dir is declared first.
    std::string Name = Dir.File("task.ilt");

    // Writes content, applies the change, saves, and returns the file.
    template <class Change>
    std::string Rewrite(const std::string& content, Change change)
    {
        WriteWholeFile(Name, content);
        TIniFile ini(Name);
        change(ini);
        // UpdateFile writes the changes to disk; without it the file would keep the content
        // written above.
        ini.UpdateFile();
        return ReadWholeFile(Name);
    }
};

unsigned FileMode(const std::string& name)
{
    struct stat info {};
    // Returns only the permission bits, or 0 when stat fails, so a missing file cannot match an
    // expected mode.
    return ::stat(name.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}
}

TEST_F(IniFile, ReadsValuesByTheRules)
{
    WriteWholeFile(Name,
                   "top=before any section\r\n"
                   "[Import]\r\n"
                   "Folder=/data/in\r\n"
                   "  Spaced  =  a b  \r\n"
                   "Where=name = 'x' and y=\"z\"\r\n"
                   "Empty=\r\n"
                   "; Commented=1\r\n"
                   "# Hashed=1\r\n"
                   "no equals sign\r\n"
                   "=nameless\r\n"
                   "Dup=first\r\n"
                   "dup=second\r\n"
                   "[ SourceDB ]\r\n"
                   "Database=/x.db\r\n"
                   "[import]\r\n"
                   "Later=1\r\n");
    const TIniFile ini(Name);
    const struct {
        const char* Section;
        const char* Key;
        const char* Expected;
    } cases[] = {
        {"Import", "Folder", "/data/in"},
        {"IMPORT", "folder", "/data/in"},  // names without regard to case
        {"Import", "Spaced", "a b"},       // blanks around key and value are not part of them
        {"Import", "Where", "name = 'x' and y=\"z\""},  // first "=" splits, quotes stay
        {"Import", "Empty", ""},
        {"Import", "Dup", "first"},         // the first occurrence wins
        {"SourceDB", "Database", "/x.db"},  // blanks inside the brackets trimmed
        {"Import", "Commented", "<none>"},
        {"Import", "; Commented", "<none>"},
        {"Import", "# Hashed", "<none>"},
        {"Import", "no equals sign", "<none>"},
        {"Import", "", "<none>"},
        {"Import", "top", "<none>"},
        {"Import", "Later", "<none>"},  // a second section of one name is not read
        {"Missing", "Folder", "<none>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<none>"), c.Expected) << c.Section << "/" << c.Key;

    // Each section is listed once, under the spelling of its first occurrence, and each key once,
    // in file order.
    EXPECT_EQ(ini.ReadSections(), (TStringList{"Import", "SourceDB"}));
    EXPECT_EQ(ini.ReadSection("import"), (TStringList{"Folder", "Spaced", "Where", "Empty", "Dup"}));
    EXPECT_TRUE(ini.ReadSection("Nothing").empty());
    EXPECT_TRUE(ini.SectionExists("sourcedb"));
    EXPECT_FALSE(ini.SectionExists("TargetDB"));
    // ValueExists is true for a key with an empty value, and false for a commented-out key.
    EXPECT_TRUE(ini.ValueExists("Import", "EMPTY"));
    EXPECT_FALSE(ini.ValueExists("Import", "Commented"));
    EXPECT_FALSE(ini.ValueExists("TargetDB", "Folder"));
}

TEST_F(IniFile, IntegersAndBooleans)
{
    // I4, with trailing letters, and I6, beyond int range, both fall back to the default.
    // Surrounding blanks are trimmed, so I8 reads 9.
    WriteWholeFile(Name, "[S]\nI1=42\nI2=-7\nI3=+5\nI4=12abc\nI5=\nI6=2147483648\nI7=-2147483648\nI8= 9 \n"
                         "B1=1\nB2=0\nB3=-1\nB4=10\nB5=\nB6=true\n");
    const TIniFile ini(Name);
    const struct {
        const char* Key;
        int Expected;
    } integers[] = {
        {"I1", 42},        {"I2", -7}, {"I3", 5},           {"I4", -1}, {"I5", -1},
        {"I6", -1},  // out of range
        {"I7", INT_MIN},   {"I8", 9},  {"Missing", -1},
    };
    for (const auto& c : integers)
        EXPECT_EQ(ini.ReadInteger("S", c.Key, -1), c.Expected) << c.Key;

    const struct {
        const char* Key;
        bool Default;
        bool Expected;
    } booleans[] = {
        {"B1", false, true},  {"B2", true, false}, {"B3", true, false}, {"B4", false, true},
        {"B5", true, true},   {"B5", false, false}, {"B6", true, false}, {"Missing", true, true},
    };
    // Booleans follow the INI form: "-1" and "true" read false, and an empty value reads as the
    // default.
    for (const auto& c : booleans)
        EXPECT_EQ(ini.ReadBool("S", c.Key, c.Default), c.Expected) << c.Key << ' ' << c.Default;

    TIniFile written(Dir.File("new.ini"));
    written.WriteInteger("S", "N", -12);
    written.WriteBool("S", "T", true);
    written.WriteBool("S", "F", false);
    written.UpdateFile();
    // Writes use the INI form, with 1 and 0 for booleans.
    EXPECT_EQ(ReadWholeFile(Dir.File("new.ini")), "[S]\nN=-12\nT=1\nF=0\n");
}

TEST_F(IniFile, WritesChangeOnlyTheirOwnLines)
{
    const struct {
        const char* Name;
        const char* Before;
        void (*Change)(TIniFile&);
        const char* After;
    } cases[] = {
        {"replace in place, spelling of the file kept", "; head\n[Export]\nTable = t1\nWhere=x\n",
         [](TIniFile& ini) { ini.WriteString("export", "TABLE", "t2"); }, "; head\n[Export]\nTable=t2\nWhere=x\n"},
        {"new key behind the last key of its section", "[A]\nK1=1\n\n; about B\n[B]\nK=2\n",
         [](TIniFile& ini) { ini.WriteString("A", "K2", "v"); }, "[A]\nK1=1\nK2=v\n\n; about B\n[B]\nK=2\n"},
        {"new key in an empty section", "[A]\n[B]\n", [](TIniFile& ini) { ini.WriteString("A", "K", "v"); },
         "[A]\nK=v\n[B]\n"},
        {"new section at the end after a blank line", "[A]\nK=1", [](TIniFile& ini) { ini.WriteString("B", "K", "2"); },
         "[A]\nK=1\n\n[B]\nK=2\n"},
        {"CR LF line ends kept", "[A]\r\nK=1\r\n", [](TIniFile& ini) { ini.WriteString("A", "L", "2"); },
         "[A]\r\nK=1\r\nL=2\r\n"},
        {"UTF-8 mark kept", "\xEF\xBB\xBF[A]\nK=1\n", [](TIniFile& ini) { ini.WriteString("a", "k", "ü"); },
         "\xEF\xBB\xBF[A]\nK=ü\n"},
        {"line breaks in a value become blanks", "", [](TIniFile& ini) { ini.WriteString("A", "Q", "select *\r\nfrom t\nwhere\rx"); },
         "[A]\nQ=select * from t where x\n"},
        {"erase a section with its lines", "[A]\nK=1\n\n[B]\nK=2\n[a]\nK=3\n[C]\n",
         [](TIniFile& ini) { ini.EraseSection("A"); }, "[B]\nK=2\n[C]\n"},
        {"erase a missing section", "[A]\nK=1\n", [](TIniFile& ini) { ini.EraseSection("Z"); }, "[A]\nK=1\n"},
        {"delete a key with its duplicates", "[A]\nK=1\nL=2\nk=3\n[B]\nK=4\n",
         [](TIniFile& ini) { ini.DeleteKey("a", "K"); }, "[A]\nL=2\n[B]\nK=4\n"},
        {"unknown lines stay", "junk\n[A]\nnot a key\n  ; note\nK=1\n",
         [](TIniFile& ini) { ini.WriteString("A", "K", "2"); }, "junk\n[A]\nnot a key\n  ; note\nK=2\n"},
    };
    // Each case starts from its own file content, so the cases do not affect one another.
    for (const auto& c : cases) {
        EXPECT_EQ(Rewrite(c.Before, c.Change), c.After) << c.Name;
    }
}

TEST_F(IniFile, WrittenValuesReadBack)
{
    TIniFile ini(Name);
    // Modified tracks unsaved writes: WriteString sets it, and a successful UpdateFile clears it.
    EXPECT_FALSE(ini.Modified());
    ini.WriteString("A", "Quoted", "'x'");
    ini.WriteString("A", "Equals", "a=b=c");
    ini.WriteString("A", "Path", "/home/u/My Files/x.db");
    EXPECT_TRUE(ini.Modified());
    // A write is visible to reads before it is saved.
    EXPECT_EQ(ini.ReadString("A", "Equals"), "a=b=c");
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());

    const TIniFile again(Name);
    // Quotes, extra equals signs and spaces survive the round trip unchanged.
    EXPECT_EQ(again.ReadString("A", "Quoted"), "'x'");
    EXPECT_EQ(again.ReadString("A", "Equals"), "a=b=c");
    EXPECT_EQ(again.ReadString("A", "Path"), "/home/u/My Files/x.db");
}

TEST_F(IniFile, MissingAndUnreadableFiles)
{
    // A missing file is not an error: it has no sections and returns defaults.
    const TIniFile missing(Dir.File("none.ini"));
    EXPECT_TRUE(missing.ReadSections().empty());
    EXPECT_EQ(missing.ReadString("A", "K", "d"), "d");

    // A folder in place of the file cannot be read.
    ASSERT_EQ(::mkdir(Dir.File("folder.ini").c_str(), 0700), 0);
    // Loading a folder raises runtime_error, with a message that names the path.
    try {
        TIniFile folder(Dir.File("folder.ini"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("folder.ini"), std::string::npos) << e.what();
    }

    // Saving into a folder that does not exist raises and creates nothing.
    TIniFile nowhere(Dir.File("no/such/x.ini"));
    nowhere.WriteString("A", "K", "1");
    // A failed save raises and leaves Modified set, so the unsaved changes are still held.
    EXPECT_THROW(nowhere.UpdateFile(), std::runtime_error);
    EXPECT_TRUE(nowhere.Modified());
}

TEST_F(IniFile, SavesAreAtomicAndPrivateFilesAreOwnerOnly)
{
    TIniFile plain(Name);
    plain.WriteString("A", "K", "1");
    plain.UpdateFile();
    // A new file gives its owner at least read and write; other bits depend on the umask.
    EXPECT_EQ(FileMode(Name) & 0600, 0600u);

    ASSERT_EQ(::chmod(Name.c_str(), 0640), 0);
    plain.WriteString("A", "K", "2");
    plain.UpdateFile();
    EXPECT_EQ(FileMode(Name), 0640u);  // an existing file keeps its mode

    const std::string secret = Dir.File("Sqlite_2021_04_11_10_20_30.ini");
    TIniFile logon(secret);
    // SetPrivate makes each save set mode 0600, even after the mode was widened.
    logon.SetPrivate(true);
    logon.WriteString("Sqlite", "Password", "obscured");
    logon.UpdateFile();
    EXPECT_EQ(FileMode(secret), 0600u);
    ASSERT_EQ(::chmod(secret.c_str(), 0644), 0);
    logon.UpdateFile();
    EXPECT_EQ(FileMode(secret), 0600u);

    // No temporary file is left beside the saved ones.
    EXPECT_EQ(QDir(QString::fromStdString(Dir.Path())).entryList(QDir::Files | QDir::Hidden).size(), 2);
}
