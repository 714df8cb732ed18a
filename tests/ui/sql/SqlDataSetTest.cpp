// The SQL window's table model over a result set: what the grid shows and
// edits through it, and the notices it turns into the model's signals.
#include "DbTestSupport.h"

#include "ui/fieldeditor/UBlobFieldEditor.h"
#include "ui/fieldeditor/UFieldEditForm.h"
#include "ui/sql/USqlDataSet.h"

#include <QStatusBar>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Each test gets table t with 25 rows: ids 1 to 25, names 'row1' to 'row25', a one-byte blob and
// price 1.5, built by a recursive counting query.
class SqlDataSetTest : public TDbFileTest {
protected:
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Run("CREATE TABLE t(id INTEGER PRIMARY KEY, name VARCHAR(20), data BLOB, price REAL);"
            "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 25) "
            "INSERT INTO t SELECT i, 'row' || i, x'01', 1.5 FROM k;");
    }

    // The data set is built with the fixture, but the table exists only after SetUp, so Open is
    // called inside the tests.
    TSqlDataSet DataSet{&Connection};
};

TEST_F(SqlDataSetTest, TheGridEditsThroughTheModel)
{
    // Column 2 is a BLOB and column 4 is computed by upper(), so neither can be edited; price,
    // column 3, is right-aligned as a number.
    DataSet.Open("select id, name, data, price, upper(name) as big from t");
    EXPECT_EQ(DataSet.columnCount(), 5);
    EXPECT_EQ(DataSet.headerData(1, Qt::Horizontal).toString().toStdString(), "name");
    // Editable: the table's own columns that are not large objects.
    EXPECT_TRUE(DataSet.flags(DataSet.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(DataSet.flags(DataSet.index(0, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(DataSet.flags(DataSet.index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_EQ(DataSet.data(DataSet.index(0, 3), Qt::TextAlignmentRole).toInt(),
              static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));

    // The same text again changes nothing; an empty number is NULL.
    ASSERT_TRUE(DataSet.setData(DataSet.index(2, 1), QString("row3")));
    // Writing back the value the row already holds leaves the record in Browse state.
    EXPECT_EQ(DataSet.GetState(), TRecordState::Browse);
    QSignalSpy marks(&DataSet, &QAbstractItemModel::headerDataChanged);
    ASSERT_TRUE(DataSet.setData(DataSet.index(2, 3), QString("2.25")));
    // An edited, unposted row shows "I" in its vertical header and emits headerDataChanged.
    EXPECT_EQ(DataSet.headerData(2, Qt::Vertical).toString().toStdString(), "I");
    EXPECT_GE(marks.count(), 1);
    DataSet.Post();
    // typeof joined with the value shows that the text "2.25" was stored as a real, not as text.
    EXPECT_EQ(Scalar("select typeof(price) || price from t where id = 3"), "real2.25");
    ASSERT_TRUE(DataSet.setData(DataSet.index(2, 3), QString("")));
    DataSet.Post();
    // Empty text in a numeric column is posted as NULL.
    EXPECT_EQ(Scalar("select price from t where id = 3"), "NULL");

    // A result with only the name column is read-only: flags lack ItemIsEditable and setData
    // returns false.
    DataSet.Open("select name from t");
    EXPECT_FALSE(DataSet.flags(DataSet.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(DataSet.setData(DataSet.index(0, 0), QString("x")));
}

TEST_F(SqlDataSetTest, RowsAndCountChangesReachTheView)
{
    // A block size of 10 loads the first 10 of the 25 rows; fetchMore adds the next 10 in one
    // rowsInserted signal.
    DataSet.SetBlockSize(10);
    DataSet.Open("select * from t");
    EXPECT_EQ(DataSet.rowCount(), 10);
    QSignalSpy inserted(&DataSet, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&DataSet, &QAbstractItemModel::rowsRemoved);
    QSignalSpy counted(&DataSet, &TSqlDataSet::RecordCountChanged);
    ASSERT_TRUE(DataSet.canFetchMore(QModelIndex()));
    DataSet.fetchMore(QModelIndex());
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(DataSet.rowCount(), 20);

    // A new row, its mark, and the record cursor's listeners.
    int told = 0;
    // AddListener returns the id that RemoveListener needs at the end.
    const int id = DataSet.AddListener([&told] { ++told; });
    ASSERT_TRUE(DataSet.MoveTo(1));
    // The current row's header shows a triangle mark, character 0x25B6.
    EXPECT_EQ(DataSet.headerData(1, Qt::Vertical).toString(), QString(QChar(0x25B6)));
    DataSet.Insert();
    // Insert adds a row marked "*", taking the row count from 20 to 21.
    EXPECT_EQ(DataSet.headerData(1, Qt::Vertical).toString().toStdString(), "*");
    EXPECT_EQ(DataSet.rowCount(), 21);
    DataSet.Cancel();
    // Cancel removes the inserted row, and Delete removes one more; over fetchMore, Insert, Cancel
    // and Delete, RecordCountChanged fires only once.
    EXPECT_EQ(removed.count(), 1);
    DataSet.Delete();
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(counted.count(), 1);
    EXPECT_GE(told, 3);
    DataSet.RemoveListener(id);
}

// The field editor on a result that cannot be written says why.
TEST_F(SqlDataSetTest, TheFieldEditorSaysWhyAResultIsReadOnly)
{
    // A compound select gives a status that starts with its read-only reason, while a plain select
    // gives no status.
    const struct {
        const char* Sql;
        const char* Status;
    } cases[] = {
        {"select id, data from t union all select id, data from t", "Read-only: the result is a compound of selects"},
        {"select * from t", ""},
    };
    TBlobFieldEditor editor;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Sql);
        DataSet.Open(c.Sql);
        ASSERT_TRUE(DataSet.MoveTo(0));
        editor.SetDataField("data");
        editor.SetCursor(&DataSet);
        editor.SetReadOnly(DataSet.IsFieldReadOnly(DataSet.FindField("data")));
        editor.GetEditForm()->PrepareShow();
        const std::string status =
            editor.GetEditForm()->findChild<QStatusBar*>("StatusBar1")->currentMessage().toStdString();
        // rfind at position 0 is a starts-with check, which an empty Status always passes, so the
        // next line also requires the status to be empty exactly in that case.
        EXPECT_EQ(status.rfind(c.Status, 0), 0u) << status;
        EXPECT_EQ(status.empty(), !*c.Status);
        // Closing the form and detaching the cursor comes before the next Open replaces the result
        // under the editor.
        editor.GetEditForm()->FinishClose();
        editor.SetCursor(nullptr);
    }
}

// The texts the grid shows: numbers in their display formats, large
// objects as buttons.
TEST_F(SqlDataSetTest, NumericDisplayFormats)
{
    Run("CREATE TABLE m(id INTEGER PRIMARY KEY, price REAL, amount DECIMAL(10,2), data BLOB, note TEXT);"
        "INSERT INTO m VALUES(1, 1.5, 3.14159, x'00', NULL)");
    DataSet.Open("select id, price, amount, data, note from m where id = 1");
    // A BLOB shows "(BLOB)" and a TEXT column shows "(memo)", even when its value is NULL.
    EXPECT_EQ(DataSet.GetDisplayText(0, 3).toStdString(), "(BLOB)");
    EXPECT_EQ(DataSet.GetDisplayText(0, 4).toStdString(), "(memo)");
    // Before SetNumericDisplayFormats, a DECIMAL value is shown with all its digits.
    EXPECT_EQ(DataSet.GetDisplayText(0, 2).toStdString(), "3.14159");
    DataSet.SetNumericDisplayFormats();
    EXPECT_EQ(DataSet.GetDisplayFormat(0), "");  // a large integer is left as it is
    // REAL gets 15 optional decimals, while DECIMAL(10,2) gets two, so 3.14159 is then shown as
    // 3.14.
    EXPECT_EQ(DataSet.GetDisplayFormat(1), "#0.###############");
    EXPECT_EQ(DataSet.GetDisplayFormat(2), "#0.##");
    EXPECT_EQ(DataSet.GetDisplayText(0, 1).toStdString(), "1.5");
    EXPECT_EQ(DataSet.GetDisplayText(0, 2).toStdString(), "3.14");
}

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, and -0.2 rounds to 0 with no
// sign. Trailing zero decimals are dropped, 1e15 is written out in full, and 0.1 with 15 places
// stays 0.1.
TEST(SqlDataSetFormat, FormatNumber)
{
    struct TCase {
        double Value;
        const char* Format;
        const char* Text;
    };
    const TCase cases[] = {
        {2.5, "#0", "3"},         {-2.5, "#0", "-3"},       {0.2, "#0", "0"},     {-0.2, "#0", "0"},
        {3.14159, "#0.##", "3.14"}, {3.1, "#0.##", "3.1"}, {3.0, "#0.##", "3"},  {1e15, "#0.#", "1000000000000000"},
        {0.1, "#0.###############", "0.1"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FormatNumber(c.Value, c.Format), c.Text) << c.Value << " " << c.Format;
}

}  // namespace
