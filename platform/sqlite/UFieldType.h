#pragma once
// Field kinds of the data-access layer and the one mapping from SQLite
// declared column types to them.
//
// The declared type is read as a base name (upper-cased, blanks collapsed,
// the part in parentheses removed) and size arguments: "NVARCHAR(255)" is
// NVARCHAR with length 255, "DECIMAL(10,2)" is DECIMAL with precision 10 and
// scale 2, "VARCHAR(MAX)" has the length -1 ("no limit").
//
// | Declared base name                                          | Kind                          |
// |-------------------------------------------------------------|-------------------------------|
// | TINYINT, SMALLINT, INT2                                     | ftSmallint                    |
// | MEDIUMINT, INT4                                             | ftInteger                     |
// | INT, INTEGER, BIGINT, INT8, LARGEINT, UNSIGNED BIG INT      | ftLargeint (SQLite integers are 64-bit) |
// | BOOLEAN, BOOL, BIT                                          | ftBoolean                     |
// | REAL, FLOAT, DOUBLE, DOUBLE PRECISION                       | ftFloat                       |
// | NUMERIC, DECIMAL, NUMBER                                    | ftBCD                         |
// | MONEY, SMALLMONEY, CURRENCY                                 | ftCurrency                    |
// | DATE / TIME / DATETIME, DATETIME2, SMALLDATETIME / TIMESTAMP | ftDate / ftTime / ftDateTime / ftTimeStamp |
// | CHAR, CHARACTER, NCHAR, NATIVE CHARACTER                    | ftFixedChar (wide: ftFixedWideChar) |
// | VARCHAR, NVARCHAR, VARCHAR2, NVARCHAR2, CHARACTER VARYING,  | ftString (wide: ftWideString);|
// |   VARYING CHARACTER, STRING, VARGRAPHIC                     |   with the length MAX a memo  |
// | TEXT, NTEXT, TINYTEXT, MEDIUMTEXT, LONGTEXT, CLOB, NCLOB,   | ftMemo (wide: ftWideMemo)     |
// |   MEMO, LONG VARCHAR, JSON, XML                             |                               |
// | BINARY / VARBINARY                                          | ftBytes / ftVarBytes; with the length MAX ftBlob |
// | BLOB, TINYBLOB, MEDIUMBLOB, LONGBLOB, LONGBINARY, BYTEA, IMAGE | ftBlob                     |
// | any other name, by SQLite's affinity rules: containing INT  | ftLargeint                    |
// |   containing CHAR, CLOB or TEXT                             | ftMemo (wide: ftWideMemo)     |
// |   containing BLOB                                           | ftBlob                        |
// |   containing REAL, FLOA or DOUB                             | ftFloat                       |
// |   anything else                                             | ftString (wide: ftWideString) |
// | no declared type                                            | ftUnknown (see below)         |
//
// "wide" applies when the connection's option "UseUnicode" is true.
// A result column without a declared type (an expression, or a column
// declared without a type) takes its kind from its value in the first row:
// integer ftLargeint, real ftFloat, text ftString (wide: ftWideString), blob
// ftBlob. Without a first row, or when that value is NULL, a table column
// counts as ftBlob (SQLite stores anything in it) and an expression as
// ftString (wide: ftWideString).
// ftFmtMemo, ftGraphic, ftWord and ftAutoInc are kinds that callers' rules
// name; no declared type maps to them.
#include <string>
#include <string_view>

enum TFieldType : int {
    ftUnknown,
    ftString,
    ftFixedChar,
    ftWideString,
    ftFixedWideChar,
    ftMemo,
    ftWideMemo,
    ftFmtMemo,
    ftBlob,
    ftGraphic,
    ftBytes,
    ftVarBytes,
    ftSmallint,
    ftInteger,
    ftWord,
    ftLargeint,
    ftAutoInc,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
};

// A declared type split into its parts. Sizes that were not given are 0;
// the length "MAX" is -1.
struct TDeclaredType {
    std::string BaseName;  // upper case, blanks collapsed
    int Length = 0;        // first size argument of a character or binary type
    int Precision = 0;     // first size argument
    int Scale = 0;         // second size argument
    int ArgCount = 0;      // number of size arguments given
};

TDeclaredType ParseDeclaredType(std::string_view declaredType);
// The kind of a declared type by the table above; ftUnknown for an empty one.
TFieldType FieldTypeOfDeclared(std::string_view declaredType, bool useUnicode);
// The kind of a value of SQLite storage class SQLITE_INTEGER ... SQLITE_NULL
// in a column without a declared type (ftUnknown for NULL).
TFieldType FieldTypeOfStorageClass(int storageClass, bool useUnicode);

// "ftBlob" and so on.
const char* FieldTypeName(TFieldType type);

// Large objects: memo, wide memo, formatted memo, blob and graphic.
bool IsLobFieldType(TFieldType type);
// Text large objects: memo, wide memo, formatted memo.
bool IsTextLobFieldType(TFieldType type);
// Short texts: string, fixed char, wide string, fixed wide char.
bool IsStringFieldType(TFieldType type);
// Byte strings: bytes and var bytes.
bool IsBytesFieldType(TFieldType type);
// Date, time, date-time and timestamp.
bool IsDateTimeFieldType(TFieldType type);
// Kinds whose values are bound and stored as text (strings and text large objects).
bool IsTextFieldType(TFieldType type);
