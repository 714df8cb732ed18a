#include "DbTestSupport.h"

#include "db/USqlResultSet.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SqlResultSetValuePartsTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Run("CREATE TABLE t(id INTEGER PRIMARY KEY, data BLOB, memo TEXT);"
            "CREATE TABLE p(a INTEGER, b TEXT, data BLOB, PRIMARY KEY(a, b));"
            "CREATE TABLE w(k TEXT PRIMARY KEY, data BLOB) WITHOUT ROWID;"
            "INSERT INTO t VALUES(1, randomblob(1000000), 'some text'), (2, NULL, NULL), (3, 5, '');"
            "INSERT INTO p VALUES(1, 'x', randomblob(5000));"
            "INSERT INTO w VALUES('k', randomblob(5000));");
    }

    QByteArray Stored(const std::string& sql)
    {
        return QByteArray::fromHex(QByteArray::fromStdString(Scalar("select hex((" + sql + "))")));
    }

    TSqlResultSet DataSet{&Connection};
};

TEST_F(SqlResultSetValuePartsTest, ALargeObjectIsReadByPartsWhereItsRowidIsKnown)
{
    const struct {
        const char* Sql;
        const char* Stored;  // the value of the first row
        bool ByParts;
    } cases[] = {
        {"select id, data from t", "select data from t where id = 1", true},
        {"select data, memo, id from t", "select data from t where id = 1", true},
        // The key finds the rowid.
        {"select a, b, data from p", "select data from p", true},
        // No rowid, or no key: read whole.
        {"select * from w", "select data from w", false},
        {"select data from t", "select data from t where id = 1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        DataSet.Open(c.Sql);
        ASSERT_TRUE(DataSet.MoveTo(0));
        const int field = DataSet.FindField("data");
        const QByteArray stored = Stored(c.Stored);
        const int wholeBefore = DataSet.WholeReadCount();
        const qint64 size = DataSet.OpenValueParts(field);
        if (!c.ByParts) {
            EXPECT_EQ(size, -1);
            continue;
        }
        EXPECT_EQ(size, stored.size());
        EXPECT_EQ(DataSet.ReadValuePart(field, 4000, 100), stored.mid(4000, 100));
        EXPECT_EQ(DataSet.ReadValuePart(field, size - 10, 100), stored.right(10));
        EXPECT_EQ(DataSet.WholeReadCount(), wholeBefore);
        // Read whole, the value is the same.
        EXPECT_EQ(DataSet.GetValue(field), stored);
        EXPECT_EQ(DataSet.WholeReadCount(), wholeBefore + 1);
        DataSet.ReleaseValues();
    }
}

TEST_F(SqlResultSetValuePartsTest, ValuesThatAreNoLargeObjectOrAreEditedAreReadWhole)
{
    DataSet.Open("select id, data, memo from t");
    ASSERT_TRUE(DataSet.MoveTo(1));
    EXPECT_EQ(DataSet.OpenValueParts(1), -1);  // NULL
    EXPECT_EQ(DataSet.OpenValueParts(0), -1);  // not a large object
    ASSERT_TRUE(DataSet.MoveTo(2));
    EXPECT_EQ(DataSet.OpenValueParts(1), -1);  // a number
    EXPECT_EQ(DataSet.GetValue(1), QByteArray("5"));
    EXPECT_EQ(DataSet.OpenValueParts(2), 0);   // an empty text

    ASSERT_TRUE(DataSet.MoveTo(0));
    EXPECT_EQ(DataSet.OpenValueParts(2), 9);
    DataSet.SetValue(2, "changed");
    EXPECT_EQ(DataSet.OpenValueParts(2), -1);  // the edit buffer's value
    EXPECT_EQ(DataSet.GetValue(2), QByteArray("changed"));
    // A field not changed in the edit buffer still reads by parts.
    EXPECT_EQ(DataSet.OpenValueParts(1), 1000000);
    DataSet.Post();
    EXPECT_EQ(DataSet.OpenValueParts(2), 7);
    EXPECT_EQ(DataSet.ReadValuePart(2, 0, 100), QByteArray("changed"));
}

TEST_F(SqlResultSetValuePartsTest, APartReaderFollowsTheRowAndItsChanges)
{
    DataSet.Open("select id, data, memo from t");
    ASSERT_TRUE(DataSet.MoveTo(0));
    ASSERT_EQ(DataSet.OpenValueParts(2), 9);
    EXPECT_EQ(DataSet.ReadValuePart(2, 5, 4), QByteArray("text"));
    // Written behind its back: the parts would be of two values, so the
    // read is refused; a new opening reads the row as it is now.
    Run("UPDATE t SET memo = 'other text' WHERE id = 1");
    const std::string error = ErrorOf([this] { DataSet.ReadValuePart(2, 6, 4); });
    EXPECT_NE(error.find("row 1 (id = 1) cannot be read: it changed while it was shown"), std::string::npos) << error;
    DataSet.ReleaseValues();
    ASSERT_EQ(DataSet.OpenValueParts(2), 10);
    EXPECT_EQ(DataSet.ReadValuePart(2, 6, 4), QByteArray("text"));
    // Another row without OpenValueParts first: opened for it.
    ASSERT_TRUE(DataSet.MoveTo(2));
    EXPECT_EQ(DataSet.ReadValuePart(2, 0, 4), QByteArray());
    ASSERT_TRUE(DataSet.MoveTo(1));
    EXPECT_THROW(DataSet.ReadValuePart(1, 0, 4), std::runtime_error);
    DataSet.ReleaseValues();
    // The data set's read does not keep the connection from closing.
    ASSERT_TRUE(DataSet.MoveTo(0));
    ASSERT_GT(DataSet.OpenValueParts(1), 0);
    Connection.Disconnect();
    EXPECT_FALSE(Connection.IsConnected());
}

}  // namespace
