#include "DbTestSupport.h"

#include "platform/sqlite/UDbSavepoint.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

class DbSavepointTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Run("create table t(x); insert into t values (1)");
    }

    std::string Rows() { return Scalar("select group_concat(x, ',') from (select x from t order by x)"); }
};

TEST_F(DbSavepointTest, CommitKeepsAndEveryOtherEndTakesBack)
{
    // Outside a transaction and inside one; ended by Commit, by an exception
    // leaving the scope, by Rollback.
    const struct {
        const char* Case;
        bool InTransaction;
        int End;  // 0 Commit, 1 exception, 2 Rollback
        const char* Rows;
    } cases[] = {
        {"alone, committed", false, 0, "1,2"},     {"alone, exception", false, 1, "1"},
        {"alone, rolled back", false, 2, "1"},     {"nested, committed", true, 0, "1,2"},
        {"nested, exception", true, 1, "1"},       {"nested, rolled back", true, 2, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Run("delete from t where x <> 1");
        if (c.InTransaction)
            Connection.StartTransaction();
        try {
            TDbSavepoint savepoint(&Connection, "edit");
            EXPECT_TRUE(Connection.InTransaction());
            Run("insert into t values (2)");
            if (c.End == 0)
                savepoint.Commit();
            else if (c.End == 1)
                throw std::runtime_error("step failed");
            else
                savepoint.Rollback();
            EXPECT_FALSE(savepoint.IsActive());
        } catch (const std::runtime_error&) {
        }
        // The caller's transaction goes on; a savepoint of its own is gone.
        EXPECT_EQ(Connection.InTransaction(), c.InTransaction);
        Connection.Commit();
        EXPECT_EQ(Rows(), c.Rows);
    }
}

TEST_F(DbSavepointTest, NamesAreQuotedAndSameNamesNest)
{
    Connection.StartTransaction();
    {
        TDbSavepoint outer(&Connection, "a\"; drop table t; --");
        Run("insert into t values (2)");
        {
            TDbSavepoint inner(&Connection, "a\"; drop table t; --");
            Run("insert into t values (3)");
        }
        outer.Commit();
    }
    Connection.Commit();
    EXPECT_EQ(Rows(), "1,2");
}

TEST_F(DbSavepointTest, NothingIsTakenBackAfterTheTransactionWasUndone)
{
    // As after a full disk: the whole transaction is gone with the savepoint.
    Connection.StartTransaction();
    {
        TDbSavepoint savepoint(&Connection, "gone");
        Run("insert into t values (2)");
        Connection.Rollback();
        EXPECT_NO_THROW(savepoint.Rollback());
    }
    // A failed release leaves it active: its destructor takes it back.
    {
        TDbSavepoint savepoint(&Connection, "s");
        Run("insert into t values (3)");
        Run("release s");
        EXPECT_NE(ErrorOf([&] { savepoint.Commit(); }).find("data-access"), std::string::npos);
        EXPECT_TRUE(savepoint.IsActive());
    }
    EXPECT_FALSE(Connection.InTransaction());
    EXPECT_EQ(Rows(), "1,3");
}

}  // namespace
