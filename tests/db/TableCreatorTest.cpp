#include "DbTestSupport.h"

#include "core/UNameValueList.h"
#include "db/UDBImportSettings.h"
#include "db/USqlExecutor.h"
#include "db/USqliteDBDictionary.h"
#include "db/USqliteDBHelper.h"
#include "db/USqliteTableCreator.h"
#include "db/UTableCreatorFactory.h"
#include "db/UTableInfo.h"
#include "db/UUniSqlExecutor.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {
// Generated statements put each column line and the closing parenthesis on its own line, joined by
// CRLF, so the expected texts are built with this.
const std::string CRLF = "\r\n";

// A column of a definition: name, type, default and flags as the dialog
// writes them.
struct TColumn {
    std::string Name;
    std::string Type;
    std::string Default;
    // MakeInfo stores each flag as "1" or "0"; Generate later writes not-null flags back as "-1",
    // as ImpliedNotNullsReplaceTheGivenOnes shows.
    bool PrimaryKey = false;
    bool AutoIncrement = false;
    bool NotNull = false;
};

// Columns is a comma-separated list such as "b,c". In these tests only the exact text "UNIQUE"
// gives a unique index; lower-case "unique" gives a plain one.
struct TIndex {
    std::string Name;
    std::string Columns;
    std::string Type;
};

// FieldNames keeps the column order, while each per-column property goes into its own name=value
// list keyed by column name, and indexes are keyed by index name. Cases that need what this cannot
// express, such as repeated column names or index lists without types, edit the returned info
// afterwards.
TTableInfo MakeInfo(const std::string& table, const std::vector<TColumn>& columns,
                    const std::vector<TIndex>& indexes = {})
{
    TTableInfo info;
    info.Table = table;
    for (const TColumn& c : columns) {
        info.FieldNames.push_back(c.Name);
        SetListValue(info.FieldTypes, c.Name, c.Type);
        SetListValue(info.Defaults, c.Name, c.Default);
        SetListValue(info.PrimaryKeys, c.Name, c.PrimaryKey ? "1" : "0");
        SetListValue(info.AutoIncrements, c.Name, c.AutoIncrement ? "1" : "0");
        SetListValue(info.NotNulls, c.Name, c.NotNull ? "1" : "0");
    }
    for (const TIndex& i : indexes) {
        SetListValue(info.Indexes, i.Name, i.Columns);
        SetListValue(info.IndexTypes, i.Name, i.Type);
    }
    return info;
}

// Numbers handed out in turn (0 once they are used up).
std::function<int()> FixedNumbers(std::deque<int> numbers)
{
    // The queue sits behind a shared_ptr so all copies of the returned function draw from one
    // sequence: FixedNumbers({7, 42}) gives 7, then 42, then 0 on every later call.
    auto queue = std::make_shared<std::deque<int>>(std::move(numbers));
    return [queue] {
        if (queue->empty())
            return 0;
        const int n = queue->front();
        queue->pop_front();
        return n;
    };
}

// A creator of a kind whose index names are per table and whose
// auto-increment clause declares no key; it records the execute hooks.
class TPlainTableCreator : public TTableCreator {
public:
    // Calling Initialize from this constructor means its virtual calls reach the overrides below,
    // since by then the object is already a TPlainTableCreator.
    TPlainTableCreator() { Initialize(); }
    // The hooks write into the same vector the recording executor is pointed at, so hooks and
    // statements can be checked in one ordered list.
    void BeforeExecuteSql() override { Calls.push_back("before"); }
    void AfterExecuteSql() override { Calls.push_back("after"); }
    std::vector<std::string> Calls;

protected:
    void CreateDBHelper() override { Helper = std::make_unique<TSqliteDBHelper>(); }
    // Unlike the SQLite creator, this one writes the default as given, without quotes: a default
    // of 0 becomes " DEFAULT 0".
    std::string GetDefaultClause() const override { return " DEFAULT " + FieldInfo.Default; }
    // The clause has no PRIMARY KEY, so a key column with auto-increment still gets the
    // table-level CONSTRAINT line in OtherKindKeepsItsConstraintAndIndexNames.
    std::string GetAutoIncrementClause() const override { return " AUTO_INCREMENT"; }
    void FillFieldTypes() override
    {
        FieldTypes = {"INT", "TEXT"};
        // The mixed case shows through: columns without a type are written "Text", while
        // GetFieldTypeModes reports it lower-cased as "text", followed by "clob".
        DefaultFieldType = "Text";
    }
    void FillLobFieldTypes() override { LobFieldTypes = {"TEXT"}; }
};

// Records each statement and returns Result, or throws when Fail is set. Calls starts out null and
// must be pointed at a vector before Execute runs.
class TRecordingExecutor : public TSqlExecutor {
public:
    bool Execute(const std::string& sql) override
    {
        Calls->push_back("execute " + sql);
        if (Fail)
            throw std::runtime_error("data-access: near \"x\": syntax error");
        return Result;
    }
    std::vector<std::string>* Calls = nullptr;
    bool Result = true;
    bool Fail = false;
};
}

TEST(TableCreator, SqliteCreatorSetUp)
{
    // The factory matches the kind name exactly: "sqlite" in lower case gives null, as does a kind
    // it has no creator for.
    const auto creator = CreateTableCreator("SQLite");
    ASSERT_NE(creator, nullptr);
    EXPECT_EQ(CreateTableCreator("sqlite"), nullptr);
    EXPECT_EQ(CreateTableCreator("MySQL"), nullptr);

    EXPECT_EQ(creator->GetFieldTypes(),
              (TStringList{"NVARCHAR(255)", "VARCHAR(255)", "NCHAR(255)", "CHAR(255)", "DATE", "DATETIME", "NUMERIC",
                           "INTEGER", "BOOLEAN", "REAL", "TEXT", "NTEXT", "BLOB", "CLOB"}));
    EXPECT_EQ(creator->GetDefaultFieldType(), "NVARCHAR(255)");
    // The modes are the default type in lower case followed by "clob"; the plain creator below
    // gives "text" and "clob" the same way.
    EXPECT_EQ(creator->GetFieldTypeModes(), (TStringList{"nvarchar(255)", "clob"}));
    EXPECT_EQ(creator->GetLobFieldTypes(), (TStringList{"BLOB", "CLOB", "TEXT", "NTEXT"}));
    EXPECT_EQ(creator->GetHelper()->ClassName(), "TSqliteDBHelper");
    EXPECT_TRUE(creator->SupportsAutoIncrement());
    EXPECT_TRUE(creator->SupportsDefault());
    EXPECT_TRUE(creator->SupportsNotNull());
    EXPECT_TRUE(creator->SupportsIndexes());
    // False here means generated index names get the table name appended, e.g. "idx_title" becomes
    // "idx_title_books" in StatementTexts.
    EXPECT_FALSE(creator->IndexNamesPerTable());
    EXPECT_EQ(creator->GetMaxTableNameLength(), 255);
    EXPECT_EQ(creator->GetMaxFieldNameLength(), 255);
    EXPECT_EQ(creator->AdjustName("a b"), "a b");
    EXPECT_EQ(creator->MapFieldType("any Type"), "any Type");
    EXPECT_EQ(creator->GetTableOptions(), "");

    // TPlainTableCreator overrides neither IndexNamesPerTable nor SupportsAutoIncrement, so these
    // two values come from TTableCreator itself.
    const TPlainTableCreator plain;
    EXPECT_TRUE(plain.IndexNamesPerTable());
    EXPECT_FALSE(plain.SupportsAutoIncrement());
    EXPECT_EQ(plain.GetFieldTypeModes(), (TStringList{"text", "clob"}));
}

TEST(TableCreator, ConfiguredDefaultTypeIsNotAMode)
{
    // The setting is global: it is read while the creator is built and restored right after, yet
    // the creator still reports TEXT. Its modes stay the built-in pair rather than following the
    // configured type.
    const std::string saved = TDBImportSettings::DefaultFieldType;
    TDBImportSettings::DefaultFieldType = "TEXT";
    TSqliteTableCreator creator;
    TDBImportSettings::DefaultFieldType = saved;
    EXPECT_EQ(creator.GetDefaultFieldType(), "TEXT");
    EXPECT_EQ(creator.GetFieldTypeModes(), (TStringList{"nvarchar(255)", "clob"}));

    // A column with an empty type takes the configured default, giving "[a] TEXT".
    TTableInfo info = MakeInfo("t", {{"a", "", ""}});
    creator.SetTableInfo(&info);
    creator.Generate();
    EXPECT_EQ(creator.GetSql(), "create table [t] (" + CRLF + "[a] TEXT" + CRLF + ")");
}

// Table and field forms agree except for dotted names, where the field form keeps fewer parts. A
// bare "<br>" becomes one underscore, while in "<br/>" only the slash is replaced; the empty name
// stays empty.
TEST(TableCreator, NormalizesNames)
{
    const TSqliteTableCreator creator;
    // Names are cut to 255 bytes: 254 'a' plus a 2-byte character is 256 bytes, so the whole
    // character is dropped, while 253 'a' plus that character is exactly 255 and stays.
    const std::string a254(254, 'a');
    const struct {
        std::string Name;
        std::string Table;
        std::string Field;
    } cases[] = {
        {" [Order #].Qty ", "Order__Qty", "Order__Qty"},
        {"items.item.name", "items_item_name", "item_name"},
        {"order-line.lines.qty", "order_line_lines_qty", "order_lines_qty"},
        {"a<br/>b", "a<br_>b", "a<br_>b"},
        {"x<br>y", "x_y", "x_y"},
        {"\"quoted\"", "quoted", "quoted"},
        {"it's (1)$", "its_1", "its_1"},
        {"a|b+c:d;e,f\tg/h", "a_b_c_d_e_f_g_h", "a_b_c_d_e_f_g_h"},
        {"\xEF\xBC\x88x\xEF\xBC\x89", "_x_", "_x_"},
        {"", "", ""},
        {std::string(256, 'n'), std::string(255, 'n'), std::string(255, 'n')},
        // A cut never ends inside a character.
        {a254 + "\xC3\xA9", a254, a254},
        {std::string(253, 'a') + "\xC3\xA9", std::string(253, 'a') + "\xC3\xA9", std::string(253, 'a') + "\xC3\xA9"},
        {a254 + "\xE2\x82\xAC", a254, a254},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(creator.NormalizeTableName(c.Name), c.Table) << c.Name;
        EXPECT_EQ(creator.NormalizeFieldName(c.Name), c.Field) << c.Name;
    }
}

// An empty result means the name passes; the empty name and multibyte characters pass here, though
// normalizing would change the latter. Length is checked first and reported alone: 255 'x' plus
// "#" names only the length.
TEST(TableCreator, ValidationMessages)
{
    const TSqliteTableCreator creator;
    const struct {
        std::string Name;
        std::string Problem;  // the text after "<What> Name "
    } cases[] = {
        {"books", ""},
        {"", ""},
        {"[quoted]\"", ""},
        {"\xEF\xBC\x88x\xEF\xBC\x89", ""},
        {std::string(255, 'x'), ""},
        {std::string(256, 'x'), "length can not > 255."},
        {std::string(255, 'x') + "#", "length can not > 255."},
        {"a#b", "can not contain char \" #  \"."},
        {"my table", "can not contain char \"    \"."},
        {"a(b)", "can not contain char \" ( )  \"."},
        {"x<br/>y", "can not contain char \" / <br/>  \"."},
        {"a\tb|c", "can not contain char \" \t |  \"."},
        {"$'.-", "can not contain char \" ' $ . -  \"."},
    };
    // Offending characters are listed in an order of the validator's own, not the name's: "$'.-"
    // lists the quote before the dollar sign, and "x<br/>y" lists both the slash and the whole
    // "<br/>".
    for (const auto& c : cases) {
        // One Problem text serves all three validators, whose messages differ only in the leading
        // word.
        const auto expected = [&](const std::string& what) { return c.Problem.empty() ? "" : what + " Name " + c.Problem; };
        EXPECT_EQ(creator.ValidateTableName(c.Name), expected("Table")) << c.Name;
        EXPECT_EQ(creator.ValidateFieldName(c.Name), expected("Field")) << c.Name;
        EXPECT_EQ(creator.ValidateIndexName(c.Name), expected("Index")) << c.Name;
    }
}

// A single key column with auto-increment carries "PRIMARY KEY AUTOINCREMENT" in its own line;
// other key columns are marked "not null" and gathered in a CONSTRAINT line named "pk_" plus the
// normalized table name, as in "pk_order_items". A name holding "]" is quoted with double quotes
// instead of brackets, and the words PRIMARY KEY inside a name or default do not stop the
// constraint line.
TEST(TableCreator, StatementTexts)
{
    // Defaults are trimmed, their single quotes doubled and the whole wrapped in quotes: " it's "
    // becomes 'it''s', and "'); drop table t; --" stays inside one string literal.
    const struct {
        const char* What;
        TTableInfo Info;
        std::string Sql;
        TStringList IndexSql;
    } cases[] = {
        {"auto-increment key and a unique index",
         MakeInfo("books",
                  {{"id", "INTEGER", "", true, true}, {"title", "NVARCHAR(255)", ""}, {"data", "BLOB", ""}},
                  {{"idx_title", "title", "UNIQUE"}}),
         "create table [books] (" + CRLF + "[id] INTEGER not null  PRIMARY KEY AUTOINCREMENT," + CRLF +
             "[title] NVARCHAR(255) not null ," + CRLF + "[data] BLOB" + CRLF + ")",
         {"create unique index [idx_title_books] on [books] ([title])"}},
        {"composite key",
         MakeInfo("order-items", {{"a", "INTEGER", "", true}, {"b", "TEXT", "", true}}),
         "create table [order-items] (" + CRLF + "[a] INTEGER not null ," + CRLF + "[b] TEXT not null ," + CRLF +
             "CONSTRAINT [pk_order_items] PRIMARY KEY([a],[b])" + CRLF + ")",
         {}},
        {"no key; a Not Null flag alone gives nothing",
         MakeInfo("t", {{"a", "TEXT", "", false, false, true}, {"b", "", ""}}),
         "create table [t] (" + CRLF + "[a] TEXT," + CRLF + "[b] NVARCHAR(255)" + CRLF + ")", {}},
        {"no columns", MakeInfo("t", {}), "create table [t] (" + CRLF + ")", {}},
        {"defaults, quotes escaped and trimmed",
         MakeInfo("t", {{"a", "TEXT", " it's "}, {"b", "INTEGER", "'); drop table t; --"}}),
         "create table [t] (" + CRLF + "[a] TEXT DEFAULT 'it''s' ," + CRLF +
             "[b] INTEGER DEFAULT '''); drop table t; --' " + CRLF + ")",
         {}},
        {"hostile names stay quoted",
         MakeInfo("x]; drop table y; --", {{"a]b", "TEXT", "", true}, {"[c]", "TEXT", "", true}},
                  {{"i]x", "a]b,d", "NON_UNIQUE"}, {"j", "d,\"e\"", "NON_UNIQUE"}}),
         "create table \"x]; drop table y; --\" (" + CRLF + "\"a]b\" TEXT not null ," + CRLF +
             "\"[c]\" TEXT not null ," + CRLF + "CONSTRAINT \"pk_x];droptabley;__\" PRIMARY KEY(\"a]b\",\"[c]\")" +
             CRLF + ")",
         {"create index \"j_x];droptabley;--\" on \"x]; drop table y; --\" ([d],[\"e\"])"}},
        {"the words PRIMARY KEY in a name or default keep the constraint",
         MakeInfo("t", {{"PRIMARY KEY", "TEXT", "", true}, {"b", "TEXT", "primary key", true}}),
         "create table [t] (" + CRLF + "[PRIMARY KEY] TEXT not null ," + CRLF +
             "[b] TEXT DEFAULT 'primary key'  not null ," + CRLF + "CONSTRAINT [pk_t] PRIMARY KEY([PRIMARY KEY],[b])" +
             CRLF + ")",
         {}},
        {"a key beside the auto-increment column is not dropped",
         MakeInfo("t", {{"id", "INTEGER", "", false, true}, {"b", "TEXT", "", true}}),
         "create table [t] (" + CRLF + "[id] INTEGER PRIMARY KEY AUTOINCREMENT," + CRLF + "[b] TEXT not null ," +
             CRLF + "CONSTRAINT [pk_t] PRIMARY KEY([b])" + CRLF + ")",
         {}},
        {"unique indexes: one column makes it not null, two do not; a key column means no index",
         MakeInfo("t", {{"k", "INTEGER", "", true}, {"a", "TEXT", ""}, {"b", "TEXT", ""}, {"c", "TEXT", ""}},
                  {{"ua", "a", "UNIQUE"},
                   {"ubc", "b,c", "UNIQUE"},
                   {"low", "c", "unique"},
                   {"withkey", "c,K", "NON_UNIQUE"}}),
         "create table [t] (" + CRLF + "[k] INTEGER not null ," + CRLF + "[a] TEXT not null ," + CRLF + "[b] TEXT," +
             CRLF + "[c] TEXT," + CRLF + "CONSTRAINT [pk_t] PRIMARY KEY([k])" + CRLF + ")",
         {"create unique index [ua_t] on [t] ([a])", "create unique index [ubc_t] on [t] ([b],[c])",
          "create index [low_t] on [t] ([c])"}},
        {"duplicate column names",
         [] {
             // Repeats are found without regard to case and numbered by how often the name has
             // been seen: "ID" then "id" gives "id_2"; "a", "A", "a" give "A_2" and "a_3". The
             // appended names have no type entry, so they take NVARCHAR(255).
             TTableInfo info = MakeInfo("t", {{"ID", "INTEGER", "", true}, {"a", "TEXT", ""}});
             info.FieldNames.push_back("id");
             info.FieldNames.push_back("A");
             info.FieldNames.push_back("a");
             return info;
         }(),
         "create table [t] (" + CRLF + "[ID] INTEGER not null ," + CRLF + "[a] TEXT," + CRLF +
             "[id_2] NVARCHAR(255)," + CRLF + "[A_2] NVARCHAR(255)," + CRLF + "[a_3] NVARCHAR(255)," + CRLF +
             "CONSTRAINT [pk_t] PRIMARY KEY([ID])" + CRLF + ")",
         {}},
        {"index names",
         [] {
             TTableInfo info = MakeInfo("books", {{"a", "TEXT", ""}});
             // Assigned directly, so IndexTypes stays empty and every index is plain.
             // "title_books" already ends in the table name and is kept; "TITLE_BOOKS" collides
             // with it apart from case, so it is cut and given the first number, 7.
             info.Indexes = {"title_books=a", "TITLE_BOOKS=a", "my idx.1=a", "ix=a", "ix_books=a", "IX_Books=a"};
             return info;
         }(),
         "create table [books] (" + CRLF + "[a] TEXT" + CRLF + ")",
         {"create index [title_books] on [books] ([a])", "create index [TITLE_BO_7] on [books] ([a])",
          "create index [myidx_1_books] on [books] ([a])", "create index [ix_books] on [books] ([a])",
          "create index [ix_bo_42] on [books] ([a])", "create index [IX_Bo_9] on [books] ([a])"}},
    };
    // Each case gets a fresh creator, so every case starts the number sequence over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TSqliteTableCreator creator;
        // Only colliding index names draw numbers. In the index names case "ix_books" gets 42; for
        // "IX_Books" the next 42 would give "IX_Bo_42", which matches "ix_bo_42" apart from case,
        // so the following 9 is used.
        creator.SetRandomSource(FixedNumbers({7, 42, 42, 9}));
        // A copy, because the cases are const while Generate reads and writes the definition
        // through the pointer given to SetTableInfo.
        TTableInfo info = c.Info;
        creator.SetTableInfo(&info);
        creator.Generate();
        EXPECT_EQ(creator.GetSql(), c.Sql);
        // Index statements follow the definition's order. An index over any key column, matched
        // without case as with "c,K", is left out, and a one-column UNIQUE index also marks its
        // column not null.
        EXPECT_EQ(creator.GetIndexSqlList(), c.IndexSql);
    }
}

TEST(TableCreator, LongNamesStayWithinTheLimit)
{
    const std::string n255(255, 'n');
    const std::string n254(254, 'm');
    const std::string wide = std::string(252, 'w') + "\xE2\x82\xAC";  // 255 bytes ending in a 3-byte character
    TTableInfo info = MakeInfo("t", {});
    // The second n255 has no room for "_2" and is cut to 253 bytes first; the second n254
    // likewise, as 254 plus 2 exceeds 255. n255 plus "x" is cut to n255, making it the third
    // occurrence, hence "_3".
    info.FieldNames = {n255, n255, n254, n254, n255 + "x", wide, wide};
    TSqliteTableCreator creator;
    creator.SetTableInfo(&info);
    creator.Generate();
    // For the second "wide", a cut to 253 bytes would split its 3-byte character, so the cut falls
    // back to 252 bytes before "_2".
    EXPECT_EQ(creator.GetUniqueFieldNames(),
              (TStringList{n255, std::string(253, 'n') + "_2", n254, std::string(253, 'm') + "_2",
                           std::string(253, 'n') + "_3", wide, std::string(252, 'w') + "_2"}));

    // Constraint and index names are cut to 255 bytes on a character start.
    const std::string table = std::string(250, 't') + "\xC3\xA9\xC3\xA9\xC3\xA9";  // 256 bytes
    // Only derived names are cut: the 256-byte table name appears whole in the statements, while
    // "i_" plus the table stops at 254 bytes, 2 + 250 + 2, since the next 2-byte character would
    // reach 256.
    TTableInfo keyed = MakeInfo(table, {{"a", "TEXT", "", true}, {"b", "TEXT", ""}}, {{"i", "b", "NON_UNIQUE"}});
    creator.SetTableInfo(&keyed);
    creator.Generate();
    const std::string cut = "pk_" + std::string(250, 't') + "\xC3\xA9";  // 255 would split the second character
    EXPECT_NE(creator.GetSql().find("CONSTRAINT [" + cut + "] PRIMARY KEY([a])"), std::string::npos)
        << creator.GetSql();
    EXPECT_EQ(creator.GetIndexSqlList(),
              TStringList{"create index [i_" + std::string(250, 't') + "\xC3\xA9] on [" + table + "] ([b])"});
}

// Generate replaces NotNulls with what the definition implies: key column a and single-column
// unique index column c get "-1", and b's own Not Null flag is dropped. A second Generate gives
// the same list, so the rewrite does not build on its earlier output.
TEST(TableCreator, ImpliedNotNullsReplaceTheGivenOnes)
{
    TTableInfo info = MakeInfo("t", {{"a", "TEXT", "", true}, {"b", "TEXT", "", false, false, true}, {"c", "", ""}},
                               {{"u", "c", "UNIQUE"}});
    // The extra "A=0" entry does not cancel "a=1": a stays not null.
    info.PrimaryKeys.push_back("A=0");  // each entry by its own flag
    TSqliteTableCreator creator;
    creator.SetTableInfo(&info);
    creator.Generate();
    EXPECT_EQ(info.NotNulls, (TStringList{"a=-1", "c=-1"}));
    creator.Generate();
    EXPECT_EQ(info.NotNulls, (TStringList{"a=-1", "c=-1"}));
}

// GetFullSql ends each statement with ";" and joins them with CRLF, with nothing after the last.
// The second Generate, on a definition without indexes, keeps no index statement from the first
// run.
TEST(TableCreator, FullScript)
{
    TSqliteTableCreator creator;
    TTableInfo info = MakeInfo("t", {{"a", "TEXT", ""}, {"b", "TEXT", ""}},
                               {{"ia", "a", "NON_UNIQUE"}, {"ib", "b", "UNIQUE"}});
    creator.SetTableInfo(&info);
    creator.Generate();
    const std::string table = "create table [t] (" + CRLF + "[a] TEXT," + CRLF + "[b] TEXT not null " + CRLF + ")";
    EXPECT_EQ(creator.GetFullSql(), table + ";" + CRLF + "create index [ia_t] on [t] ([a]);" + CRLF +
                                        "create unique index [ib_t] on [t] ([b]);");

    TTableInfo plain = MakeInfo("t", {{"a", "TEXT", ""}});
    creator.SetTableInfo(&plain);
    creator.Generate();
    EXPECT_EQ(creator.GetFullSql(), "create table [t] (" + CRLF + "[a] TEXT" + CRLF + ");");
}

TEST(TableCreator, ExecutesThroughTheExecutor)
{
    TPlainTableCreator creator;
    // The executor is checked before the before hook: Calls gets no entry from this failed call.
    EXPECT_EQ(ErrorOf([&] { creator.ExecuteSql("select 1"); }), "No SQL executor to create the table with.");
    // Generate fails with its own message when no definition was set.
    EXPECT_EQ(ErrorOf([&] { creator.Generate(); }), "No table definition to create the table from.");

    TRecordingExecutor executor;
    executor.Calls = &creator.Calls;
    creator.SetSqlExecutor(&executor);
    EXPECT_TRUE(creator.ExecuteSql("create table x(a)"));
    executor.Result = false;
    EXPECT_FALSE(creator.ExecuteSql("y"));
    executor.Fail = true;
    // When Execute throws, the message reaches the caller unchanged and the after hook is skipped,
    // as the last entries of Calls show.
    EXPECT_EQ(ErrorOf([&] { creator.ExecuteSql("x"); }), "data-access: near \"x\": syntax error");
    EXPECT_EQ(creator.Calls, (std::vector<std::string>{"before", "execute create table x(a)", "after", "before",
                                                       "execute y", "after", "before", "execute x"}));
}

// A kind whose auto-increment clause declares no key and whose index names
// are per table.
TEST(TableCreator, OtherKindKeepsItsConstraintAndIndexNames)
{
    // "my idx.1" is normalized to "myidx_1" and, with index names per table here, gets no table
    // suffix. The unique index column t is written not null with the creator's default type
    // "Text".
    TPlainTableCreator creator;
    TTableInfo info = MakeInfo("books", {{"id", "INT", "0", true, true}, {"t", "", ""}}, {{"my idx.1", "t", "UNIQUE"}});
    creator.SetTableInfo(&info);
    creator.Generate();
    EXPECT_EQ(creator.GetSql(), "create table [books] (" + CRLF + "[id] INT DEFAULT 0 not null  AUTO_INCREMENT," +
                                    CRLF + "[t] Text not null ," + CRLF + "CONSTRAINT [pk_books] PRIMARY KEY([id])" +
                                    CRLF + ")");
    EXPECT_EQ(creator.GetIndexSqlList(), TStringList{"create unique index [myidx_1] on [books] ([t])"});
}

namespace {
// Creates tables on a new database file and reads back what SQLite made of
// them.
class TableCreatorDbTest : public TDbFileTest {
protected:
    // The base SetUp runs first because it provides Connection; the executor and dictionary then
    // share it, and the creator executes through the executor.
    void SetUp() override
    {
        TDbFileTest::SetUp();
        Executor.SetConnection(&Connection);
        Dictionary.SetConnection(&Connection);
        Creator.SetSqlExecutor(&Executor);
    }

    // Generates and runs the script of the definition.
    void Create(TTableInfo info)
    {
        // info is this call's own copy, so the creator points at it only while Create runs. A
        // failing ASSERT returns from this helper, not the test, and prints the script.
        Creator.SetTableInfo(&info);
        Creator.Generate();
        ASSERT_TRUE(Creator.ExecuteSql(Creator.GetFullSql())) << Creator.GetFullSql();
    }

    // name|type|notnull|default|pk of each column, ";" between them.
    std::string Columns(const std::string& table)
    {
        // notnull is quoted as an SQL keyword; pk is the column's position in the key, 0 outside
        // it. A key column a gives "a|INTEGER|1||1".
        return Text("select group_concat(name || '|' || type || '|' || \"notnull\" || '|' || "
                    "coalesce(dflt_value, '') || '|' || pk, ';') from pragma_table_info(?)",
                    table);
    }

    // name|unique|columns of each index made by CREATE INDEX, by name.
    std::string Indexes(const std::string& table)
    {
        // origin 'c' keeps only indexes made by CREATE INDEX, leaving out those SQLite builds for
        // UNIQUE and PRIMARY KEY constraints; "unique" is quoted as a keyword.
        return Text("select group_concat(x, ';') from (select il.name || '|' || il.\"unique\" || '|' || "
                    "(select group_concat(name) from pragma_index_info(il.name)) as x "
                    "from pragma_index_list(?) il where il.origin = 'c' order by il.name)",
                    table);
    }

    std::string Text(const std::string& sql, const std::string& parameter)
    {
        // The table name is bound as a parameter, so names with quotes and brackets need no
        // escaping. group_concat over no rows yields NULL, returned here as an empty string.
        TDbQuery query(&Connection);
        query.SetSql(sql);
        query.BindText(1, parameter);
        query.Open();
        return query.IsNull(0) ? "" : query.GetString(0);
    }

    TUniSqlExecutor Executor;
    TSqliteDBDictionary Dictionary;
    // One creator serves every case of a test, so the random source set once stays in place across
    // them.
    TSqliteTableCreator Creator;
};
}

// Every case is created in the same database. In the case with brackets and semicolons in its
// names only index k is made, as i]x and j each include a key column. The Not Null flag on a in
// the no-key case is not applied.
TEST_F(TableCreatorDbTest, StatementsGiveTheTablesAskedFor)
{
    const struct {
        const char* What;
        TTableInfo Info;
        const char* Columns;
        const char* Indexes;
    } cases[] = {
        {"auto-increment key and a unique index",
         MakeInfo("books", {{"id", "INTEGER", "", true, true}, {"title", "NVARCHAR(255)", ""}, {"data", "BLOB", ""}},
                  {{"idx_title", "title", "UNIQUE"}}),
         "id|INTEGER|1||1;title|NVARCHAR(255)|1||0;data|BLOB|0||0", "idx_title_books|1|title"},
        {"composite key", MakeInfo("order-items", {{"a", "INTEGER", "", true}, {"b", "TEXT", "", true}}),
         "a|INTEGER|1||1;b|TEXT|1||2", ""},
        {"no key", MakeInfo("plain", {{"a", "TEXT", "", false, false, true}, {"b", "", ""}}),
         "a|TEXT|0||0;b|NVARCHAR(255)|0||0", ""},
        {"defaults", MakeInfo("defaults", {{"a", "TEXT", " it's "}, {"b", "INTEGER", "'); drop table t; --"}}),
         "a|TEXT|0|'it''s'|0;b|INTEGER|0|'''); drop table t; --'|0", ""},
        {"hostile names",
         MakeInfo("x]; drop table y; --", {{"a]b", "TEXT", "", true}, {"[c]", "TEXT", "", true}, {"d", "", ""}},
                  {{"i]x", "a]b,d", "NON_UNIQUE"}, {"j", "d,[c]", "NON_UNIQUE"}, {"k", "d", "NON_UNIQUE"}}),
         "a]b|TEXT|1||1;[c]|TEXT|1||2;d|NVARCHAR(255)|0||0", "k_x];droptabley;--|0|d"},
        {"the words PRIMARY KEY in a name or default",
         MakeInfo("words", {{"PRIMARY KEY", "TEXT", "", true}, {"b", "TEXT", "primary key", true}}),
         "PRIMARY KEY|TEXT|1||1;b|TEXT|1|'primary key'|2", ""},
        {"unique indexes",
         MakeInfo("uniq", {{"k", "INTEGER", "", true}, {"a", "TEXT", ""}, {"b", "TEXT", ""}, {"c", "TEXT", ""}},
                  {{"ua", "a", "UNIQUE"}, {"ubc", "b,c", "UNIQUE"}, {"low", "c", "unique"}}),
         "k|INTEGER|1||1;a|TEXT|1||0;b|TEXT|0||0;c|TEXT|0||0", "low_uniq|0|c;ua_uniq|1|a;ubc_uniq|1|b,c"},
        {"duplicate column names",
         [] {
             TTableInfo info = MakeInfo("dups", {{"ID", "INTEGER", "", true}});
             info.FieldNames.push_back("id");
             return info;
         }(),
         "ID|INTEGER|1||1;id_2|NVARCHAR(255)|0||0", ""},
        {"auto-increment without a key flag",
         MakeInfo("counter", {{"n", "INTEGER", "", false, true}, {"v", "BLOB", ""}}), "n|INTEGER|0||1;v|BLOB|0||0",
         ""},
        {"repeated index names", MakeInfo("rep", {{"a", "TEXT", ""}}, {{"ix", "a", "NON_UNIQUE"}, {"ix_rep", "a", "UNIQUE"}}),
         "a|TEXT|1||0", "ix__42|1|a;ix_rep|0|a"},
    };
    // Only the repeated index names case collides: "ix" becomes "ix_rep", then the unique "ix_rep"
    // is cut to "ix_" and given the one number, 42. That unique index also makes column a not
    // null.
    Creator.SetRandomSource(FixedNumbers({42}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Create(c.Info);
        EXPECT_EQ(Columns(c.Info.Table), c.Columns);
        EXPECT_EQ(Indexes(c.Info.Table), c.Indexes);
    }
    // The expected tables are listed in name order, the one with brackets and semicolons included.
    EXPECT_EQ(Dictionary.GetTables(""), (TStringList{"books", "counter", "defaults", "dups", "order-items", "plain",
                                                     "rep", "uniq", "words", "x]; drop table y; --"}));
}

TEST_F(TableCreatorDbTest, DefinitionReadBackThroughTheDictionary)
{
    // The index name drops the spaces of both names: "by name" on "my table" becomes
    // "byname_mytable".
    Create(MakeInfo("my table", {{"id", "INTEGER", "", true, true}, {"name", "VARCHAR(50)", "it's"}},
                    {{"by name", "name", "UNIQUE"}}));
    Run("insert into [my table] default values");
    EXPECT_EQ(Scalar("select name from [my table]"), "it's");

    // The dictionary reports lower-case types, not-null and auto-increment flags as "-1", and the
    // key position as the primary-key value.
    const auto info = Dictionary.GetTableInfo("", "my table");
    EXPECT_EQ(info->FieldNames, (TStringList{"id", "name"}));
    EXPECT_EQ(info->FieldTypes, (TStringList{"id=integer", "name=varchar(50)"}));
    EXPECT_EQ(info->NotNulls, (TStringList{"id=-1", "name=-1"}));
    EXPECT_EQ(info->PrimaryKeys, TStringList{"id=1"});
    EXPECT_EQ(info->AutoIncrements, TStringList{"id=-1"});
    EXPECT_EQ(info->Indexes, TStringList{"byname_mytable=name"});
    EXPECT_EQ(info->IndexTypes, TStringList{"byname_mytable=UNIQUE"});

    // The definition read back builds the same table again under a new name
    // (SQLite shows the standard type names in capitals).
    info->Table = "copy";
    // Re-creating from the read-back info appends the new table name to the already suffixed index
    // name, giving "byname_mytable_copy".
    Create(*info);
    EXPECT_EQ(Columns("copy"), "id|INTEGER|1||1;name|varchar(50)|1|'it''s'|0")
        << "a default read back is SQL text and goes in as it stands";
    EXPECT_EQ(Indexes("copy"), "byname_mytable_copy|1|name");
}

TEST_F(TableCreatorDbTest, CopiedTableKeepsDefaultsAndUniqueConstraints)
{
    // The inline UNIQUE on code and the table-level UNIQUE on the pair make SQLite build automatic
    // indexes, which the dictionary reports like any other index.
    Run("create table src(id integer primary key, name text default 'it''s', n numeric default 0,"
        " neg integer default -1, x real default (1.5 * 2), t text default current_timestamp,"
        " code text unique, pair_a int, pair_b int, unique (pair_a, pair_b))");
    const auto info = Dictionary.GetTableInfo("", "src");
    EXPECT_EQ(GetListValue(info->Indexes, "sqlite_autoindex_src_1"), "code");
    info->Table = "dst";
    // The copy turns them into created indexes named from the read-back names without the
    // "sqlite_" prefix, plus "_dst".
    Create(*info);
    for (const std::string index : {"autoindex_src_1_dst|1|code", "autoindex_src_2_dst|1|pair_a,pair_b"})
        EXPECT_NE(Indexes("dst").find(index), std::string::npos) << Indexes("dst");

    // The same inserts give the same rows in both tables...
    const std::string compared = "name, n, typeof(n), neg, x, typeof(t), length(t), code, pair_a, pair_b";
    for (const std::string table : {"src", "dst"}) {
        Run("insert into " + table + " (id, code, pair_a, pair_b) values (1, 'a', 1, 1)");
        Run("insert into " + table + " (id, name, code, pair_a, pair_b) values (2, 'b', 'b', 1, 2)");
    }
    // The except runs one way only: it counts rows of src with no equal row in dst.
    EXPECT_EQ(Scalar("select count(*) from (select " + compared + " from src except select " + compared +
                     " from dst)"),
              "0");
    // Defaults apply in dst too: the expression default gives 3.0 and current_timestamp a
    // 19-character text.
    EXPECT_EQ(Scalar("select name || '|' || n || '|' || neg || '|' || x || '|' || length(t) from dst where id = 1"),
              "it's|0|-1|3.0|19");
    // ...and the same inserts are refused by both.
    for (const std::string table : {"src", "dst"}) {
        // Code 'a' is already taken, and the pair (1, 2) exists from the second insert, so each
        // insert breaks one unique constraint.
        EXPECT_NE(ErrorOf([&] { Run("insert into " + table + " (code) values ('a')"); }).find("UNIQUE"),
                  std::string::npos)
            << table;
        EXPECT_NE(ErrorOf([&] { Run("insert into " + table + " (code, pair_a, pair_b) values ('z', 1, 2)"); }).find("UNIQUE"),
                  std::string::npos)
            << table;
    }
}

TEST_F(TableCreatorDbTest, KeyBesideAnAutoIncrementColumnIsReportedByTheDatabase)
{
    // The auto-increment column without a key flag still gets PRIMARY KEY in its line while b gets
    // the constraint line, as in StatementTexts; SQLite refuses the statement and no table
    // remains.
    TTableInfo info = MakeInfo("t", {{"id", "INTEGER", "", false, true}, {"b", "TEXT", "", true}});
    Creator.SetTableInfo(&info);
    Creator.Generate();
    EXPECT_NE(ErrorOf([&] { Creator.ExecuteSql(Creator.GetFullSql()); }).find("has more than one primary key"),
              std::string::npos);
    EXPECT_TRUE(Dictionary.GetTables("").empty());
}

TEST(TableCreator, SqlTermsOfDefaults)
{
    // IsSqlTerm is static and accepts a single literal or name: signed, decimal, exponent and hex
    // numbers, strings with doubled quotes, blob literals, NULL, keywords and quoted or bare
    // names.
    for (const char* term : {"0", "-1", "+2.5", ".5", "1e10", "1.5E-3", "0x1F", "'it''s'", "''", "x'00ff'", "NULL",
                             "current_timestamp", "\"quoted\"\"name\"", "abc_1"})
        EXPECT_TRUE(TSqliteTableCreator::IsSqlTerm(term)) << term;
    // Anything more is refused: the empty text, operators with or without spaces, a sign parted
    // from its number, an unfinished exponent, a bad hex digit in a blob, digits followed by
    // letters, parentheses and function calls.
    for (const char* expression : {"", "1.5 * 2", "'a' || 'b'", "'a'||'b'", "1e", "- 1", "x'0g'", "1abc",
                                   "('a')", "'a') || ('b'", "abs(-1)"})
        EXPECT_FALSE(TSqliteTableCreator::IsSqlTerm(expression)) << expression;
}
