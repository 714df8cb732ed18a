/*
 * Covers the table-creation pieces: unique name generation, the per-database field type lists, the
 * command that prepares and runs a create-table dialog, and the executor that runs a SQL script as
 * one all-or-nothing unit. A fake dialog stands in for the user interface, logging every call in
 * order and letting each test decide what its modal run returns and what it does with the table
 * creator it was handed. The command is given a dictionary, helper and creator before Execute and
 * passes them on to the dialog in a fixed order. The database tests use a real SQLite connection
 * and read the schema table to see which objects survived a failed script.
 */
#include "DbObjectsTestSupport.h"
#include "DbTestSupport.h"

#include "core/UNameValueList.h"
#include "db/UCreateTableCommand.h"
#include "db/UDBObjectProvider.h"
#include "db/UFieldTypeNameMap.h"
#include "db/UNameSequence.h"
#include "db/UNewTableCreator.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteTableCreator.h"
#include "db/UTableCreateHelper.h"
#include "db/UTableInfo.h"
#include "db/UTransactionSqlExecutor.h"
#include "db/UUniSqlExecutor.h"

#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

namespace {
// A dialog that records what the command hands it, and answers its run
// with a callback.
class TFakeDialog : public TCreateTableDialog {
public:
    // Shared record that the fake writes into. The factory makes a new dialog per call, but every
    // dialog refers to this same record.
    struct TRecord {
        std::vector<std::string> Calls;
        TTableCreator* Creator = nullptr;
        TDBDictionary* Dictionary = nullptr;
        TStringList SourceFields;
        // Answer for RunModal, which gets the creator the dialog was given; when unset, the run
        // reports that nothing was created.
        std::function<bool(TTableCreator*)> OnRun;
    };

    explicit TFakeDialog(TRecord& log) : Log(log) {}

    void SetTableCreator(TTableCreator* creator) override
    {
        Log.Calls.push_back("SetTableCreator");
        Log.Creator = creator;
    }
    void SetDictionary(TDBDictionary* dictionary) override
    {
        Log.Calls.push_back("SetDictionary");
        Log.Dictionary = dictionary;
    }
    void SetTableName(const std::string& name) override
    {
        Log.Calls.push_back("SetTableName(" + name + ")");
        Name = name;
    }
    std::string GetTableName() const override { return Name; }
    void SetSourceFields(const TStringList* fields) override
    {
        Log.Calls.push_back("SetSourceFields");
        Fields = fields;
    }
    void LoadSourceFields() override
    {
        Log.Calls.push_back("LoadSourceFields");
        // Copies the list at load time, so the record shows the fields as they were when the
        // command asked for them; SetSourceFields must have come first.
        Log.SourceFields = *Fields;
    }
    bool RunModal() override
    {
        Log.Calls.push_back("RunModal");
        // Overwrites the name during the run so tests can check that the command reads the table
        // name back from the dialog afterwards.
        Name = "typed";
        return Log.OnRun ? Log.OnRun(Log.Creator) : false;
    }

private:
    TRecord& Log;
    std::string Name;
    const TStringList* Fields = nullptr;
};

// The log is captured by reference, so it must outlive every command built from this factory.
TCreateTableDialogFactory FakeFactory(TFakeDialog::TRecord& log)
{
    return [&log] { return std::make_unique<TFakeDialog>(log); };
}

}

TEST(NameSequence, NextNames)
{
    // When the name plus a new suffix of the given width fits the byte limit, a suffix is appended
    // even if one is there, so "Name_001" gives "Name_001_001". Otherwise a trailing "_" and
    // number is counted up if the part before it fits in the limit less the width. If not, the
    // name is cut to that size and "_01"-style numbering restarts: at limit 8 and width 3,
    // "abcde_9" gives "abcde_10", but "abcdef_9" gives "abcde_01".
    const std::string long251(251, 'x');
    const struct {
        std::string Name;
        int Max;
        int Width;
        std::string Expected;
    } cases[] = {
        {"Name", 255, 4, "Name_001"},
        {"Name_001", 255, 4, "Name_001_001"},
        {long251, 255, 4, long251 + "_001"},
        {long251 + "_007", 255, 4, long251 + "_008"},
        {long251 + "_999", 255, 4, long251 + "_1000"},
        {long251 + "x_07", 255, 4, long251 + "_001"},
        {long251 + "_a7", 255, 4, long251 + "_001"},
        {long251 + "abcdef", 255, 4, long251 + "_001"},
        {"abcde_9", 8, 3, "abcde_10"},
        {"abcdef_9", 8, 3, "abcde_01"},
        // The kept part never ends inside a character: "ü" is 2 bytes.
        {"ab\xC3\xBC" "cd", 7, 4, "ab_001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextSequenceName(c.Name, c.Max, c.Width), c.Expected) << c.Name;
}

TEST(FieldTypeNameMap, ListsAndOrder)
{
    // Each vocabulary is an ordered list of "name=type" entries, and the checks pin positions.
    // Access ends with the unknown type, while MsSql is one entry longer, with guid after
    // timestamp.
    const TFieldTypeNameMap map;
    const TStringList& access = map.GetList(TFieldTypeNameMap::Access);
    ASSERT_EQ(access.size(), 14u);
    EXPECT_EQ(access[8], "timestamp=timestamp");
    EXPECT_EQ(access.back(), "unknown=text(255)");
    const TStringList& msSql = map.GetList(TFieldTypeNameMap::MsSql);
    ASSERT_EQ(msSql.size(), 15u);
    EXPECT_EQ(msSql[12], "unknown=varchar(255)");
    EXPECT_EQ(msSql[13], "timestamp=datetime");
    EXPECT_EQ(msSql[14], "guid=uniqueidentifier");
    // The other six vocabularies share one layout: 14 entries from integer to timestamp, with no
    // guid.
    for (auto v : {TFieldTypeNameMap::Oracle, TFieldTypeNameMap::Mysql, TFieldTypeNameMap::DB2,
                   TFieldTypeNameMap::Postgres, TFieldTypeNameMap::Generic, TFieldTypeNameMap::DBF}) {
        const TStringList& list = map.GetList(v);
        ASSERT_EQ(list.size(), 14u) << v;
        EXPECT_EQ(NameOfEntry(list.front()), "integer") << v;
        EXPECT_EQ(NameOfEntry(list.back()), "timestamp") << v;
        EXPECT_EQ(IndexOfName(list, "guid"), -1) << v;
    }
    const struct {
        TFieldTypeNameMap::TVocabulary List;
        const char* Name;
        const char* Type;
    } values[] = {
        {TFieldTypeNameMap::Oracle, "boolean", "number(1)"},   {TFieldTypeNameMap::DB2, "bytes", "graphic(127)"},
        {TFieldTypeNameMap::Postgres, "blob", "bytea"},        {TFieldTypeNameMap::Generic, "bytes", "string"},
        {TFieldTypeNameMap::Generic, "widestring", "vargraphic(255)"},
        {TFieldTypeNameMap::DBF, "float", "numeric(15,4)"},    {TFieldTypeNameMap::MsSql, "memo", "varchar(MAX)"},
        {TFieldTypeNameMap::Mysql, "memo", "longtext"},         {TFieldTypeNameMap::Access, "boolean", "yesno"},
    };
    for (const auto& v : values)
        EXPECT_EQ(GetListValue(map.GetList(v.List), v.Name), v.Type) << v.List << " " << v.Name;
}

TEST(CreateTableCommand, BuildFieldListMakesNamesUnique)
{
    TFakeDialog::TRecord log;
    TCreateTableCommand command(FakeFactory(log));
    TSqliteTableCreator creator;
    TTableCreateHelper helper;
    // Empty names become "Field_" plus their position, and no types given means the creator's
    // default type for each. A clash, ignoring case, is settled by trying "_2", "_3" and so on:
    // "A" clashes with "a" and with the new "a_2", so it becomes "A_3".
    helper.FieldNames = {"", "a", "a", "A", "", "a_2"};
    command.SetHelper(&helper);
    command.SetTableCreator(&creator);
    command.BuildFieldList();
    EXPECT_EQ(command.GetFieldList(), (TStringList{"Field_0=NVARCHAR(255)", "a=NVARCHAR(255)", "a_2=NVARCHAR(255)",
                                                   "A_3=NVARCHAR(255)", "Field_4=NVARCHAR(255)",
                                                   "a_2_2=NVARCHAR(255)"}));
}

TEST(CreateTableCommand, PreparesAndRunsTheDialog)
{
    TSqliteTableCreator creator;
    TSqliteDBDictionary dictionary;
    // Field types that are given are passed through as they are and the names ignored. With no
    // types, the names are used, each made unique and given the default type. Execute returns what
    // the dialog's run returned.
    const struct {
        TStringList Types;
        TStringList Names;
        bool Created;
        TStringList Expected;
    } cases[] = {
        {{}, {}, false, {}},
        {{"x=BLOB", "y="}, {"ignored"}, true, {"x=BLOB", "y="}},
        {{}, {"n", "N"}, true, {"n=NVARCHAR(255)", "N_2=NVARCHAR(255)"}},
    };
    for (const auto& c : cases) {
        TFakeDialog::TRecord log;
        log.OnRun = [&c](TTableCreator*) { return c.Created; };
        TCreateTableCommand command(FakeFactory(log));
        TTableCreateHelper helper;
        helper.TableName = "my table";
        helper.FieldTypes = c.Types;
        helper.FieldNames = c.Names;
        command.SetDictionary(&dictionary);
        command.SetHelper(&helper);
        command.SetTableCreator(&creator);
        EXPECT_EQ(command.Execute(), c.Created);
        // In every case the dialog is set up in this order, and its source fields are loaded,
        // before it is shown.
        EXPECT_EQ(log.Calls, (std::vector<std::string>{"SetTableCreator", "SetDictionary", "SetTableName(my table)",
                                                       "SetSourceFields", "LoadSourceFields", "RunModal"}));
        EXPECT_EQ(log.Creator, &creator);
        EXPECT_EQ(log.Dictionary, &dictionary);
        EXPECT_EQ(log.SourceFields, c.Expected);
        // The table name is read back from the dialog after the run, whatever the run returned.
        EXPECT_EQ(command.GetTableName(), "typed");
    }
    TFakeDialog::TRecord log;
    TCreateTableCommand command(FakeFactory(log));
    // With nothing set, Execute throws, and an empty factory is refused as soon as the command is
    // built.
    EXPECT_THROW(command.Execute(), std::runtime_error);
    const TCreateTableDialogFactory noFactory;
    EXPECT_THROW(TCreateTableCommand{noFactory}, std::runtime_error);
}

class TransactionSqlExecutorTest : public TDbFileTest {
protected:
    // Counts only tables, so leftover indexes or triggers would not show here.
    int TableCount() { return std::stoi(Scalar("select count(*) from sqlite_schema where type = 'table'")); }
};

TEST_F(TransactionSqlExecutorTest, RunsAllStatementsOrNone)
{
    TTransactionSqlExecutor executor(&Connection);
    // Statements are split at semicolons outside quoted text, so the literal 'semi;colon' stays in
    // one statement, and the transaction is closed afterwards.
    EXPECT_TRUE(executor.Execute("create table a (x text, y blob);\r\ncreate unique index ia on a ([x]);\r\n"
                                 "insert into a values ('semi;colon', null);"));
    EXPECT_EQ(Scalar("select x from a"), "semi;colon");
    EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 'ia'"), "1");
    EXPECT_FALSE(Connection.InTransaction());

    // When one statement fails, everything the call ran before it is undone and the rest is
    // skipped: b is gone and c was never made, leaving only a. The message holds the database
    // error, and the failing statement follows a CR LF.
    const std::string message = ErrorOf([&] {
        executor.Execute("create table b (x text);\r\ninsert into b values ('a');\r\n"
                         "create index ib on b ([nosuch]);\r\ncreate table c (z text);");
    });
    EXPECT_NE(message.find("data-access"), std::string::npos) << message;
    EXPECT_NE(message.find("nosuch"), std::string::npos) << message;
    EXPECT_NE(message.find("\r\nFailed statement: create index ib on b ([nosuch]);"), std::string::npos) << message;
    EXPECT_EQ(TableCount(), 1);
    EXPECT_FALSE(Connection.InTransaction());

    // A trigger body holds ";" of its own.
    EXPECT_TRUE(executor.Execute("create table log (v text); create trigger tr after insert on a begin "
                                 "insert into log values ('x;y'); end; insert into a values ('q', null)"));
    EXPECT_EQ(Scalar("select v from log"), "x;y");
    // An executor without a connection throws rather than doing nothing.
    EXPECT_THROW(TTransactionSqlExecutor().Execute("select 1"), std::runtime_error);
}

TEST_F(TransactionSqlExecutorTest, InsideAnOpenTransactionUndoesOnlyItsOwnWork)
{
    // With a transaction already open, a failing script undoes only its own statements. The outer
    // transaction stays open with its insert, so the caller's commit still keeps it.
    Run("create table kept (v text)");
    Connection.StartTransaction();
    Run("insert into kept values ('outer')");
    TTransactionSqlExecutor executor(&Connection);
    EXPECT_NE(ErrorOf([&] { executor.Execute("create table t (v text); create index i on t (nosuch);"); }), "");
    EXPECT_TRUE(Connection.InTransaction());
    EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 't'"), "0");
    EXPECT_TRUE(executor.Execute("create table t (v text)"));
    EXPECT_TRUE(Connection.InTransaction());
    Connection.Commit();
    EXPECT_EQ(Scalar("select v from kept"), "outer");
    EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 't'"), "1");
}

TEST_F(TransactionSqlExecutorTest, NewTableCreatorRunsTheDialogOnTheConnection)
{
    // The command takes its creator and dictionary from a provider of the SQLite kind, and the
    // callback plays the user building tables through the dialog.
    TConnectionDBObjects provider(&Connection, "SQLite");
    TFakeDialog::TRecord log;
    // The dialog builds a table whose index fails, then one that works.
    log.OnRun = [this](TTableCreator* creator) {
        TTableInfo info;
        info.Table = "t";
        info.FieldNames = {"a"};
        info.Indexes = {"ix=nosuch"};
        creator->SetTableInfo(&info);
        creator->Generate();
        // The creator's SQL runs all-or-nothing, so the failed index also removes the table
        // created just before it.
        const std::string message = ErrorOf([&] { creator->ExecuteSql(creator->GetFullSql()); });
        EXPECT_NE(message.find("Failed statement: create index [ix_t] on [t] ([nosuch]);"), std::string::npos)
            << message;
        EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 't'"), "0");
        info.Indexes = {"ix=a"};
        creator->Generate();
        const bool created = creator->ExecuteSql(creator->GetFullSql());
        creator->SetTableInfo(nullptr);
        return created;
    };
    TNewTableCreator command;
    command.SetDBObjectProvider(&provider);
    command.SetDialogFactory(FakeFactory(log));
    EXPECT_TRUE(command.Execute());
    // No starting name is given, so the dialog receives an empty one, and the name typed during
    // the run becomes the new table name.
    EXPECT_EQ(command.GetNewTableName(), "typed");
    EXPECT_EQ(log.Calls.front(), "SetTableCreator");
    EXPECT_EQ(log.Calls[2], "SetTableName()");
    EXPECT_EQ(log.Dictionary, provider.GetDictionary());
    EXPECT_TRUE(log.SourceFields.empty());
    EXPECT_EQ(Scalar("select count(*) from sqlite_schema where name = 'ix_t'"), "1");

    // A provider of another kind, or no provider, makes Execute throw.
    TConnectionDBObjects other(&Connection, "Oracle");
    command.SetDBObjectProvider(&other);
    EXPECT_THROW(command.Execute(), std::runtime_error);
    command.SetDBObjectProvider(nullptr);
    EXPECT_THROW(command.Execute(), std::runtime_error);
}
