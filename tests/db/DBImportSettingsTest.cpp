/*
 * Tests how TDBImportSettings fills its process-wide DefaultFieldType and DecimalSeparator from an
 * INI file, both through LoadFrom with a given path and through Load, which reads config.ini in
 * the application data folder. Each test first sets the two values to marker values, so any value
 * left unchanged shows the loader kept it. The fixture puts back the original values after every
 * test so other tests are unaffected.
 */
#include "TestSupport.h"

#include "core/UAppUtils.h"
#include "db/UDBImportSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>

namespace {
// Keeps the process-wide settings of the other tests.
class DBImportSettingsTest : public ::testing::Test {
protected:
    // TearDown runs after every test, even a failing one, so later tests again see the values that
    // were captured when the fixture was built.
    void TearDown() override
    {
        TDBImportSettings::DefaultFieldType = SavedType;
        TDBImportSettings::DecimalSeparator = SavedSeparator;
    }

    // Captured when the fixture is constructed, before the test body changes anything.
    std::string SavedType = TDBImportSettings::DefaultFieldType;
    char SavedSeparator = TDBImportSettings::DecimalSeparator;
    TTempDir Dir;
};
}

TEST_F(DBImportSettingsTest, ReadsSectionDBImport)
{
    const struct {
        const char* Content;
        const char* Type;
        char Separator;  // 0: the regional separator
    } cases[] = {
        {"[DBImport]\nDefaultFieldType=TEXT\nDecimalSeparator=,\n", "TEXT", ','},
        {"[dbimport]\r\ndefaultfieldtype = VARCHAR(100) \r\ndecimalseparator=;x\r\n", "VARCHAR(100)", ';'},
        {"[DBImport]\nDecimalSeparator=\n", "", 0},
        {"[Export]\nDefaultFieldType=BLOB\n", "", 0},
        {"", "", 0},
    };
    // Section and key names match in any case and values are trimmed. Only the first character of
    // the separator counts: ';x' gives ';'. An empty value, another section or an empty file still
    // sets the type to empty and the separator to the regional one, so a readable file overwrites
    // both values.
    for (const auto& c : cases) {
        TDBImportSettings::DefaultFieldType = "before";
        TDBImportSettings::DecimalSeparator = '?';
        WriteWholeFile(Dir.File("config.ini"), c.Content);
        TDBImportSettings::LoadFrom(Dir.File("config.ini"));
        EXPECT_EQ(TDBImportSettings::DefaultFieldType, c.Type) << c.Content;
        EXPECT_EQ(TDBImportSettings::DecimalSeparator, c.Separator ? c.Separator : GetDecimalSeparator())
            << c.Content;
    }
}

TEST_F(DBImportSettingsTest, MissingOrUnreadableFileKeepsTheType)
{
    TDBImportSettings::DefaultFieldType = "kept";
    TDBImportSettings::DecimalSeparator = '?';
    // A missing file keeps the type but still sets the separator to the regional one.
    TDBImportSettings::LoadFrom(Dir.File("none.ini"));
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "kept");
    EXPECT_EQ(TDBImportSettings::DecimalSeparator, GetDecimalSeparator());

    // A folder with the ini name cannot be read as a file, and the type must survive that too.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Dir.File("folder.ini"))));
    TDBImportSettings::LoadFrom(Dir.File("folder.ini"));
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "kept");
}

TEST_F(DBImportSettingsTest, LoadReadsConfigIniOfTheConfigurationFolder)
{
    ASSERT_TRUE(EnsureAppDataDir());
    const std::string fileName = GetAppDataDir() + "config.ini";
    // Asserted absent, so the test neither depends on an existing config.ini nor deletes one.
    ASSERT_FALSE(QFile::exists(QString::fromStdString(fileName)));
    WriteWholeFile(fileName, "[DBImport]\nDefaultFieldType=CLOB\n");
    TDBImportSettings::Load();
    // Removed before the check, so the file is gone whatever the result.
    QFile::remove(QString::fromStdString(fileName));
    EXPECT_EQ(TDBImportSettings::DefaultFieldType, "CLOB");
}
