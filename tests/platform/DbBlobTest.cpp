#include "DbTestSupport.h"

#include "platform/sqlite/UDbBlob.h"
#include "platform/sqlite/UDbMemory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DbBlobTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Run("create table t(id integer primary key, data blob, note text);"
            "create table w(k text primary key, data blob) without rowid;"
            "insert into t values (1, randomblob(300000), 'héllo'), (2, NULL, 42), (3, x'', NULL), (4, 7, NULL);"
            "insert into w values ('a', x'0102');");
    }

    std::string Hex(const std::string& sql) { return Scalar("select hex((" + sql + "))"); }
};

std::string ToHex(const std::vector<unsigned char>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

TEST_F(DbBlobTest, ReadsPartsOfAValueWithoutReadingItWhole)
{
    TDbBlob reader(&Connection);
    reader.Open("main", "t", "data", 1);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.Size(), 300000);
    // A part in the middle, one across the end, one past it.
    std::vector<unsigned char> part(16);
    EXPECT_EQ(reader.Read(250000, part.data(), 16), 16);
    EXPECT_EQ(ToHex(part), Hex("select substr(data, 250001, 16) from t where id = 1"));
    EXPECT_EQ(reader.Read(299990, part.data(), 16), 10);
    part.resize(10);
    EXPECT_EQ(ToHex(part), Hex("select substr(data, 299991) from t where id = 1"));
    EXPECT_EQ(reader.Read(300000, part.data(), 16), 0);

    // A text is read as its UTF-8 bytes; an empty value has size 0.
    reader.Open("main", "t", "note", 1);
    EXPECT_EQ(reader.Size(), 6);
    reader.Open("main", "t", "data", 3);
    EXPECT_EQ(reader.Size(), 0);
    reader.Close();
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(DbBlobTest, WhatCannotBeReadByPartsRaises)
{
    TDbBlob reader(&Connection);
    const struct {
        const char* Table;
        const char* Column;
        long long Rowid;
    } cases[] = {
        {"t", "data", 2},   // NULL
        {"t", "data", 4},   // a number
        {"t", "data", 99},  // no such row
        {"w", "data", 1},   // no rowid
        {"t", "nothing", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Table) + "." + c.Column);
        EXPECT_NE(ErrorOf([&] { reader.Open("main", c.Table, c.Column, c.Rowid); }).find("data-access"),
                  std::string::npos);
        EXPECT_FALSE(reader.IsOpen());
    }
    EXPECT_NE(ErrorOf([&] {
                  unsigned char b;
                  reader.Read(0, &b, 1);
              }).find("data-access"),
              std::string::npos);
}

TEST_F(DbBlobTest, AChangedRowEndsTheReadAndClosingTheConnectionClosesIt)
{
    TDbBlob reader(&Connection);
    reader.Open("main", "t", "data", 1);
    Run("update t set data = x'00' where id = 1");
    unsigned char b;
    EXPECT_NE(ErrorOf([&] { reader.Read(0, &b, 1); }), "");
    reader.Open("main", "t", "data", 1);
    EXPECT_EQ(reader.Size(), 1);
    // The open read must not keep the connection from closing.
    Connection.Disconnect();
    EXPECT_FALSE(reader.IsOpen());
}

TEST_F(DbBlobTest, WritesPartsInPlaceWithinTheValueOnly)
{
    Run("insert into t values (5, zeroblob(10), NULL)");
    TDbBlob blob(&Connection);
    // Opened for reading only, it writes nothing.
    blob.Open("main", "t", "data", 5);
    const unsigned char abc[] = {'a', 'b', 'c'};
    EXPECT_NE(ErrorOf([&] { blob.Write(0, abc, 3); }).find("data-access"), std::string::npos);

    blob.Open("", "t", "data", 5, true);
    blob.Write(0, abc, 3);
    blob.Write(7, abc, 3);
    // Past the end, or across it: the value keeps its size and nothing of
    // the piece is written.
    EXPECT_NE(ErrorOf([&] { blob.Write(8, abc, 3); }).find("data-access"), std::string::npos);
    EXPECT_NE(ErrorOf([&] { blob.Write(11, abc, 1); }).find("data-access"), std::string::npos);
    blob.Finish();
    EXPECT_FALSE(blob.IsOpen());
    EXPECT_EQ(Hex("select data from t where id = 5"), "61626300000000616263");
    EXPECT_EQ(Scalar("select typeof(data) from t where id = 5"), "blob");

    // A column in an index cannot be written by parts.
    Run("create index t_note on t(note)");
    EXPECT_NE(ErrorOf([&] { blob.Open("main", "t", "note", 1, true); }).find("data-access"), std::string::npos);
    EXPECT_FALSE(blob.IsOpen());
}

TEST_F(DbBlobTest, FreedMemoryIsGivenBack)
{
    if (!InstallDbMemoryAllocator())
        GTEST_SKIP() << "SQLite was started before the program's allocator could be installed";
    Run("update t set data = randomblob(3000000) where id = 1");
    {
        TDbQuery query(&Connection);
        query.SetSql("select data from t where id = 1");
        query.Open();
        EXPECT_EQ(query.GetBlob(0).Size, 3000000u);
    }
    // The query went without Close: SQLite's buffer of the value is kept.
    EXPECT_GE(DbMemoryCacheSize(), 3000000);
    GiveBackFreedMemory(Connection.GetHandle());
    EXPECT_EQ(DbMemoryCacheSize(), 0);
}

}  // namespace
