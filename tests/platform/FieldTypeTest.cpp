/*
 * Checks how SQLite declared column types and storage classes map to TFieldType kinds, how a
 * declared type parses into a base name and size arguments, and how the predicates group kinds
 * into LOB, string, text, bytes and date-time sets.
 */
#include "platform/sqlite/UFieldType.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

TEST(FieldType, DeclaredTypesMapToKinds)
{
    // Plain and Wide differ only for character kinds: the wide flag turns char into
    // ftFixedWideChar, varchar into ftWideString and memo-like names into ftWideMemo, while
    // numbers, dates and binaries stay the same.
    const struct {
        const char* Declared;
        TFieldType Plain;
        TFieldType Wide;
    } cases[] = {
        {"", ftUnknown, ftUnknown},
        {"INTEGER", ftLargeint, ftLargeint},
        {"int", ftLargeint, ftLargeint},
        {"BIGINT", ftLargeint, ftLargeint},
        {"unsigned  big   int", ftLargeint, ftLargeint},
        {"smallint", ftSmallint, ftSmallint},
        {"TINYINT", ftSmallint, ftSmallint},
        {"mediumint", ftInteger, ftInteger},
        {"boolean", ftBoolean, ftBoolean},
        {"REAL", ftFloat, ftFloat},
        {"double precision", ftFloat, ftFloat},
        {"decimal(10,2)", ftBCD, ftBCD},
        {"NUMERIC", ftBCD, ftBCD},
        {"money", ftCurrency, ftCurrency},
        {"date", ftDate, ftDate},
        {"time", ftTime, ftTime},
        {"datetime", ftDateTime, ftDateTime},
        {"timestamp", ftTimeStamp, ftTimeStamp},
        {"char(10)", ftFixedChar, ftFixedWideChar},
        {"NCHAR(2)", ftFixedChar, ftFixedWideChar},
        {"varchar(255)", ftString, ftWideString},
        {"NVARCHAR (50)", ftString, ftWideString},
        {"varchar(max)", ftMemo, ftWideMemo},
        {"text", ftMemo, ftWideMemo},
        {"CLOB", ftMemo, ftWideMemo},
        {"json", ftMemo, ftWideMemo},
        {"BLOB", ftBlob, ftBlob},
        {"longblob", ftBlob, ftBlob},
        {"binary(16)", ftBytes, ftBytes},
        {"varbinary(100)", ftVarBytes, ftVarBytes},
        {"varbinary(MAX)", ftBlob, ftBlob},
        // Names outside the table follow SQLite's affinity rules.
        {"unsigned integer", ftLargeint, ftLargeint},
        {"character varying(20)", ftString, ftWideString},
        {"long char", ftMemo, ftWideMemo},
        {"photo_blob", ftBlob, ftBlob},
        {"floating point", ftLargeint, ftLargeint},  // "poINT": SQLite reads it so
        {"double_value", ftFloat, ftFloat},
        {"uuid", ftString, ftWideString},
    };
    // Both sides go through FieldTypeName, so a failing case prints kind names rather than enum
    // numbers; matching ignores letter case and runs of blanks, as "unsigned  big   int" shows.
    for (const auto& c : cases) {
        EXPECT_EQ(FieldTypeName(FieldTypeOfDeclared(c.Declared, false)), std::string(FieldTypeName(c.Plain)))
            << c.Declared;
        EXPECT_EQ(FieldTypeName(FieldTypeOfDeclared(c.Declared, true)), std::string(FieldTypeName(c.Wide)))
            << c.Declared;
    }
}

TEST(FieldType, DeclaredTypeSizes)
{
    // Length and Precision both take the first size argument and Scale the second; MAX gives -1;
    // the base name comes back upper-cased with blanks trimmed and collapsed, so " decimal ( 10 ,
    // 2 ) " yields DECIMAL, 10, 10, 2.
    const struct {
        const char* Declared;
        const char* Base;
        int Length, Precision, Scale, Args;
    } cases[] = {
        {"VARCHAR(50)", "VARCHAR", 50, 50, 0, 1},
        {" decimal ( 10 , 2 ) ", "DECIMAL", 10, 10, 2, 2},
        {"nvarchar(MAX)", "NVARCHAR", -1, -1, 0, 1},
        {"unsigned   big int", "UNSIGNED BIG INT", 0, 0, 0, 0},
        {"text()", "TEXT", 0, 0, 0, 0},
        {"numeric(x)", "NUMERIC", 0, 0, 0, 1},
    };
    // Empty parentheses count no argument, while a non-numeric one such as x counts in ArgCount
    // yet leaves all sizes at 0.
    for (const auto& c : cases) {
        const TDeclaredType t = ParseDeclaredType(c.Declared);
        EXPECT_EQ(t.BaseName, c.Base) << c.Declared;
        EXPECT_EQ(t.Length, c.Length) << c.Declared;
        EXPECT_EQ(t.Precision, c.Precision) << c.Declared;
        EXPECT_EQ(t.Scale, c.Scale) << c.Declared;
        EXPECT_EQ(t.ArgCount, c.Args) << c.Declared;
    }
}

TEST(FieldType, StorageClassesAndGroups)
{
    // A TEXT value maps to ftString or ftWideString by the wide flag; NULL carries no kind and
    // gives ftUnknown.
    EXPECT_EQ(FieldTypeOfStorageClass(SQLITE_INTEGER, false), ftLargeint);
    EXPECT_EQ(FieldTypeOfStorageClass(SQLITE_FLOAT, false), ftFloat);
    EXPECT_EQ(FieldTypeOfStorageClass(SQLITE_TEXT, false), ftString);
    EXPECT_EQ(FieldTypeOfStorageClass(SQLITE_TEXT, true), ftWideString);
    EXPECT_EQ(FieldTypeOfStorageClass(SQLITE_BLOB, true), ftBlob);
    EXPECT_EQ(FieldTypeOfStorageClass(SQLITE_NULL, true), ftUnknown);

    // Only the unbounded kinds count as LOBs; ftString and ftBytes, though they hold text or
    // bytes, do not.
    for (TFieldType t : {ftMemo, ftWideMemo, ftFmtMemo, ftBlob, ftGraphic})
        EXPECT_TRUE(IsLobFieldType(t)) << FieldTypeName(t);
    for (TFieldType t : {ftString, ftWideString, ftBytes, ftVarBytes, ftLargeint, ftDate})
        EXPECT_FALSE(IsLobFieldType(t)) << FieldTypeName(t);
    EXPECT_TRUE(IsTextLobFieldType(ftWideMemo));
    EXPECT_FALSE(IsTextLobFieldType(ftBlob));
    // ftMemo separates the two predicates: it is text but not a string kind.
    EXPECT_TRUE(IsStringFieldType(ftFixedWideChar));
    EXPECT_FALSE(IsStringFieldType(ftMemo));
    EXPECT_TRUE(IsTextFieldType(ftMemo));
    EXPECT_FALSE(IsTextFieldType(ftBlob));
    EXPECT_TRUE(IsBytesFieldType(ftVarBytes));
    EXPECT_TRUE(IsDateTimeFieldType(ftTimeStamp));
    EXPECT_FALSE(IsDateTimeFieldType(ftLargeint));
    EXPECT_STREQ(FieldTypeName(ftTimeStamp), "ftTimeStamp");
}
