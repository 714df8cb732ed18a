#include "TestSupport.h"

#include "core/UIniFile.h"
#include "transfer/ULobExportSession.h"
#include "transfer/ULobImportSession.h"
#include "core/UMRUListFileStore.h"
#include "transfer/UTaskTextValue.h"

#include <gtest/gtest.h>

TEST(TaskSession, ImportKeysRoundTripAndDefaults)
{
    TTempDir dir;
    const std::string file = dir.File("job.ilt");
    TLobImportSession session;
    session.Schema = "main";
    session.Table = "docs";
    session.LobField = "data";
    session.LoadFolder = "/data/in";
    session.IncludeSubFolder = true;
    session.NameField = "name";
    session.IncludeNameExt = true;
    session.ImportType = TImportType::Update;
    session.ExtType = static_cast<TImportExtType>(2);  // kept as stored
    session.Ext = "pdf";
    session.UseMoreOptions = true;
    session.ExtensionField = "ext";
    session.FolderField = "folder";
    session.AfterLoadFolder = true;
    session.SaveToFile(file);

    TLobImportSession loaded;
    loaded.LoadFromFile(file);
    EXPECT_TRUE(loaded.SameAs(session));
    EXPECT_EQ(loaded.GetFileName(), file);
    EXPECT_FALSE(loaded.IsModified());
    loaded.AfterLoadFolder = false;
    EXPECT_TRUE(loaded.IsModified());

    // Booleans "1"/"0", integers in decimal, in the order of the keys.
    const std::string text = ReadWholeFile(file);
    EXPECT_NE(text.find("[Import]\nSchema=main\nTable=docs\nLobField=data\nLoadFolder=/data/in\n"
                        "IncludeSubFolder=1\nNameField=name\nIncludeNameExt=1\nImportType=1\nExtType=2\n"
                        "Ext=pdf\nUseMoreOptions=1\nExtensionField=ext\nFolderField=folder\nAfterLoadFolder=1\n"),
              std::string::npos)
        << text;

    // A file without the keys gives the defaults; UseMoreOptions defaults to true.
    WriteWholeFile(dir.File("empty.ilt"), "[Import]\nImportType=x\n");
    TLobImportSession defaults;
    defaults.LoadFromFile(dir.File("empty.ilt"));
    EXPECT_TRUE(defaults.UseMoreOptions);
    EXPECT_EQ(defaults.ImportType, TImportType::Insert);
    EXPECT_EQ(defaults.Table, "");
}

TEST(TaskSession, SavingKeepsOtherSectionsAndLeavesABackup)
{
    TTempDir dir;
    const std::string file = dir.File("job.ilt");
    WriteWholeFile(file, "[SourceDB]\nDatabase=/x/y.db\n\n[Import]\nTable=old\n");
    TLobImportSession session;
    session.Table = "new";
    session.SaveToFile(file);
    EXPECT_EQ(ReadWholeFile(file + ".bak"), "[SourceDB]\nDatabase=/x/y.db\n\n[Import]\nTable=old\n");
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("SourceDB", "Database"), "/x/y.db");
    EXPECT_EQ(ini.ReadString("Import", "Table"), "new");
}

TEST(TaskSession, ExportSubFolderTypeAndOneLineTexts)
{
    TTempDir dir;
    const struct {
        const char* Keys;
        TSubFolderCreateType Expected;
    } cases[] = {
        {"CreateSubFolder=1\n", TSubFolderCreateType::PerCount},
        {"CreateSubFolder=0\n", TSubFolderCreateType::None},
        {"", TSubFolderCreateType::None},
        {"SubFolderCreateType=5\nCreateSubFolder=1\n", TSubFolderCreateType::None},
        {"SubFolderCreateType=2\n", TSubFolderCreateType::PerValue},
        {"SubFolderCreateType=-1\nCreateSubFolder=1\n", TSubFolderCreateType::PerCount},
    };
    for (const auto& c : cases) {
        WriteWholeFile(dir.File("t.elt"), std::string("[Export]\n") + c.Keys);
        TLobExportSession session;
        session.LoadFromFile(dir.File("t.elt"));
        EXPECT_EQ(session.GetSubFolderCreateType(), c.Expected) << c.Keys;
    }

    TLobExportSession session;
    session.Where = "a = 1\r\nand b = 2\nor c = 3\rx";
    session.Query = "select *\r\nfrom t";
    session.SaveToFile(dir.File("q.elt"));
    TLobExportSession loaded;
    loaded.LoadFromFile(dir.File("q.elt"));
    // Each text on one line of the file, and read back as it was.
    EXPECT_NE(ReadWholeFile(dir.File("q.elt")).find("\nWhere=\\a = 1\\r\\nand b = 2\\nor c = 3\\rx\n"),
              std::string::npos)
        << ReadWholeFile(dir.File("q.elt"));
    EXPECT_EQ(loaded.Where, session.Where);
    EXPECT_EQ(loaded.Query, session.Query);
    EXPECT_FALSE(loaded.IsModified());
    EXPECT_EQ(loaded.GetSubFolderCreateType(), TSubFolderCreateType::None);
}

TEST(TaskSession, StatementTextsAreStoredOnOneLineAndReadBackUnchanged)
{
    const struct {
        const char* Text;
        const char* Stored;
    } cases[] = {
        {"id > 3", "id > 3"},
        {"", ""},
        {"name = 'a\\b'", "name = 'a\\b'"},  // one line: as it stands
        {"id > 1 -- small ones\nor id = 9", "\\id > 1 -- small ones\\nor id = 9"},
        {"name = 'two\r\nlines' and path like 'c:\\%'", "\\name = 'two\\r\\nlines' and path like 'c:\\\\%'"},
        {"\\n on one line", "\\\\\\n on one line"},
        {"ends with a break\n", "\\ends with a break\\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeTaskTextValue(c.Text), c.Stored) << c.Text;
        EXPECT_EQ(DecodeTaskTextValue(c.Stored), c.Text) << c.Stored;
    }
    // Hand-written values without the leading backslash are used as written.
    EXPECT_EQ(DecodeTaskTextValue("a = 'x\\ny'"), "a = 'x\\ny'");
}

// Load, save and load again gives the same Where and Query: the INI file
// trims a value, so a text that begins with a blank, a control character or
// a backslash must not depend on its first character surviving.
TEST(TaskSession, StatementTextsSurviveLoadSaveLoad)
{
    TTempDir dir;
    // Values as they stand in the file, and the texts they load as.
    const char* stored[] = {
        "\\ \\\\x",     // " \x"
        "\\\\x",          // "\x"
        "\\\t\\\\n",   // a tab, "\", "n"
        "\\   id > 3",      // "   id > 3"
        "\\ a\\nb",       // " a", LF, "b"
        "id > 3",           // as written
        "\\\\",           // "\"
        "x\\",              // as written
    };
    for (const char* value : stored) {
        SCOPED_TRACE(value);
        WriteWholeFile(dir.File("t.elt"), std::string("[Export]\nWhere=") + value + "\nQuery=" + value + "\n");
        TLobExportSession first;
        first.LoadFromFile(dir.File("t.elt"));
        first.SaveToFile(dir.File("u.elt"));
        TLobExportSession second;
        second.LoadFromFile(dir.File("u.elt"));
        EXPECT_EQ(second.Where, first.Where);
        EXPECT_EQ(second.Query, first.Query);
        second.SaveToFile(dir.File("v.elt"));
        TLobExportSession third;
        third.LoadFromFile(dir.File("v.elt"));
        EXPECT_EQ(third.Where, first.Where);
    }
    // The case of the report: loads as " \x" and stays so.
    WriteWholeFile(dir.File("t.elt"), "[Export]\nWhere=\\ \\\\x\n");
    TLobExportSession session;
    session.LoadFromFile(dir.File("t.elt"));
    EXPECT_EQ(session.Where, " \\x");
    session.SaveToFile(dir.File("t.elt"));
    session.LoadFromFile(dir.File("t.elt"));
    EXPECT_EQ(session.Where, " \\x");
    // Texts typed in the dialog with a leading blank or tab come back whole.
    for (const char* text : {" id > 3", "\tid > 3", " \\x", "\\ x"}) {
        session.Where = text;
        session.SaveToFile(dir.File("w.elt"));
        TLobExportSession loaded;
        loaded.LoadFromFile(dir.File("w.elt"));
        EXPECT_EQ(loaded.Where, text);
    }
}

TEST(TaskSession, CaptionDescriptionAndBlank)
{
    TLobExportSession exportSession;
    exportSession.FromType = TExportFromType::Query;
    exportSession.Query = "select x from t";
    exportSession.UnloadFolder = "/out";
    EXPECT_EQ(exportSession.GetCaption(), "From : select x from t\r\nTo : /out");
    exportSession.FromType = static_cast<TExportFromType>(7);  // no such mode
    EXPECT_EQ(exportSession.GetDescription(), "\r\nTo : /out");
    EXPECT_FALSE(exportSession.IsBlank());
    exportSession.UnloadFolder = "select a directory";
    EXPECT_TRUE(exportSession.IsBlank());

    TLobImportSession importSession;
    importSession.LoadFolder = "/in";
    importSession.Table = "docs";
    EXPECT_EQ(importSession.GetDescription(), "From : /in\r\nTo : docs");
    EXPECT_TRUE(importSession.IsModified());  // no file yet
}

TEST(TaskSession, SavedTaskListGetsEachFileOnce)
{
    TTempDir dir;
    TMRUListFileStore list(dir.File("saved_tasks.txt"), 5);
    TLobImportSession session;
    session.SetSavedTaskList(&list);
    session.SaveToFile(dir.File("a.ilt"));
    session.SaveToFile(dir.File("a.ilt"));
    TLobImportSession other;
    other.SetSavedTaskList(&list);
    other.LoadFromFile(dir.File("b.ilt"));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetItem(0), dir.File("b.ilt"));

    // A file name the list cannot hold is not an error of the save.
    EXPECT_NO_THROW(session.SaveToFile(dir.File("c\nd.ilt")));
    EXPECT_EQ(list.Count(), 2);
}
