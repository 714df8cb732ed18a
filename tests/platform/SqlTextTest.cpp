#include "platform/sqlite/USqlText.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

TEST(SqlText, ParametersBecomeNumbered)
{
    const struct {
        const char* Sql;
        const char* Translated;
    } cases[] = {
        {"insert into t values (:a, :[b c], :\"d\"\"e\", :a)", "insert into t values (?1, ?2, ?3, ?1)"},
        {"select ?, ?5, ?, :x", "select ?1, ?5, ?6, ?7"},
        {"select ':a', \":a\", [:a], `:a`, x':a' -- :a\n/* :a */", "select ':a', \":a\", [:a], `:a`, x':a' -- :a\n/* :a */"},
        {"select 'it''s :a', :b", "select 'it''s :a', ?1"},
        {"select : x, :[unclosed", "select : x, :[unclosed"},
        {"select 'unclosed :a", "select 'unclosed :a"},
        // A "$" inside a name or number belongs to it, as SQLite reads it.
        {"select 1 as a$b", "select 1 as a$b"},
        {"create table t(price$usd integer)", "create table t(price$usd integer)"},
        {"select price$usd, $usd, x$ from t", "select price$usd, ?1, x$ from t"},
        {"select 1$a, _$:a, \xc3\xa9$@b", "select 1$a, _$?1, \xc3\xa9$?2"},
        // SQLite's own forms: "$" names with "::" and a "(...)" without blanks.
        {"select $a::b(c), $a$b, :a::b, @x(1)", "select ?1, ?2, ?3, ?4"},
        {"select $a(b c), $::x, $(a)", "select $a(b c), ?1, $(a)"},
        {"select $a::b(c) = $A::B(c), ?2", "select ?1 = ?1, ?2"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        EXPECT_EQ(TranslateParameters(c.Sql, names), c.Translated) << c.Sql;
    }
}

TEST(SqlText, BlanksCommentsAndTails)
{
    EXPECT_EQ(SkipBlanksAndComments("  -- c\n /* d */ select 1"), "select 1");
    EXPECT_EQ(SkipBlanksAndComments("/* open"), "");
    EXPECT_TRUE(OnlyBlanksAndComments(" ; -- x\n ;; /* y */ "));
    EXPECT_TRUE(OnlyBlanksAndComments(""));
    EXPECT_FALSE(OnlyBlanksAndComments("; select 2"));
    EXPECT_FALSE(OnlyBlanksAndComments(std::string_view("\0", 1)));
}

TEST(SqlText, SecretsAreMaskedForLogs)
{
    const struct {
        const char* Sql;
        const char* Masked;
    } cases[] = {
        {"PRAGMA key = 'top secret';", "PRAGMA key = '***';"},
        {"pragma main.rekey='a''b'; select 1", "pragma main.rekey='***'; select 1"},
        {"PRAGMA hexkey(x'0102')", "PRAGMA hexkey('***')"},
        {"pragma HexReKey = \"s\"", "pragma HexReKey = '***'"},
        {"pragma key=word", "pragma key='***'"},
        {"ATTACH DATABASE 'other.db' AS o KEY 'pw'", "ATTACH DATABASE 'other.db' AS o KEY '***'"},
        {"attach 'key.db' as [key] key 'pw'; select 'key'", "attach 'key.db' as [key] key '***'; select 'key'"},
        {"pragma cipher = 'chacha20'; select key from t", "pragma cipher = 'chacha20'; select key from t"},
        {"/* pragma key = 'x' */ select 1", "/* pragma key = 'x' */ select 1"},
        // A value is masked whole, up to the end of its statement.
        {"pragma key = -1234; select 1", "pragma key = '***'; select 1"},
        {"PRAGMA key = 'ab' || 'cd' ;", "PRAGMA key = '***' ;"},
        {"pragma rekey = 'unterminated; select 1", "pragma rekey = '***'"},
        {"pragma key(('a') || 'b') ; select (1)", "pragma key('***') ; select (1)"},
        {"attach 'o.db' as o key 'a' || x'00'; select 1", "attach 'o.db' as o key '***'; select 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecretsInSql(c.Sql), c.Masked) << c.Sql;
}

// SQLite's own messages quote tokens of the text, also of a key: every piece
// of a key value is masked in them too.
TEST(SqlText, SecretsAreMaskedInErrorMessages)
{
    const struct {
        const char* Sql;
        const char* Message;
        const char* Masked;
    } cases[] = {
        {"pragma key = 'Top-Secret", "unrecognized token: \"'Top-Secret\"", "unrecognized token: \"***\""},
        {"pragma key = 'Top-Secret\nselect 1", "unrecognized token: \"'Top-Secret\nselect 1\"",
         "unrecognized token: \"***\""},
        {"PRAGMA key = 'Part-One' 'Part-Two';", "near \"'Part-Two'\": syntax error", "near \"***\": syntax error"},
        {"pragma key = -98765 extra", "near \"extra\": syntax error", "near \"***\": syntax error"},
        {"attach 'o.db' as o key 'Side-Secret", "unrecognized token: \"'Side-Secret\"",
         "unrecognized token: \"***\""},
        {"select 'x", "unrecognized token: \"'x\"", "unrecognized token: \"'x\""},
        // Repeated values, values that are pieces of others, one-character
        // values: each piece is masked once, in one pass over the message,
        // and the words around a one-character value stay as they were.
        {"PRAGMA key=*;\nPRAGMA key=*;\nPRAGMA key=*;\nPRAGMA key=*;", "near \"*\": syntax error",
         "near \"***\": syntax error"},
        {"pragma key=a; pragma key=a; pragma key=a", "near \"a\": no such table: data", "near \"***\": no such table: data"},
        {"pragma key=x", "x: near \"x\" (index x2, box)", "***: near \"***\" (index x2, box)"},
        {"pragma key = 'ab'; pragma rekey = 'abc'; pragma key = 'b'", "unrecognized token: \"'abcd\"",
         "unrecognized token: \"'***d\""},
        {"pragma key = 'Top-Secret'; pragma key = Secret", "near \"Top-Secret-Secret\": x", "near \"***-***\": x"},
        {"pragma key = '***'", "near \"'***'\": syntax error", "near \"***\": syntax error"},
        {"pragma key = 'unused'", "no such table: main.t", "no such table: main.t"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecretsInMessage(c.Message, c.Sql), c.Masked) << c.Sql;
}

// A script of many key lines, quoted back in its message: each value becomes
// one "***", whatever the number of lines (the message grew threefold with
// each line before).
TEST(SqlText, MaskingIsLinearInTheText)
{
    for (const int lines : {8, 64, 4096}) {
        std::string sql;
        for (int i = 0; i < lines; ++i)
            sql += i % 2 ? "PRAGMA key=*;\n" : "PRAGMA key='k" + std::to_string(i % 7) + "';\n";
        const std::string message = "near \"" + sql + "\": syntax error";
        const std::string masked = MaskSecretsInMessage(message, sql);
        EXPECT_LE(masked.size(), message.size() + 2 * static_cast<size_t>(lines)) << lines;
        EXPECT_EQ(masked.find("'k"), std::string::npos) << lines;
        EXPECT_NE(masked.find("PRAGMA key=***;\nPRAGMA key=***;"), std::string::npos) << lines;
    }
    // 20,000 different keys in a message that quotes them all: all pieces
    // are looked for at once, never one after another over the message
    // (that took minutes).
    std::string sql;
    for (int i = 0; i < 20000; ++i)
        sql += "PRAGMA key='secret" + std::to_string(i) + "';\n";
    const std::string message = "unrecognized token: \"" + sql + "\"";
    QElapsedTimer clock;
    clock.start();
    const std::string masked = MaskSecretsInMessage(message, sql);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(masked.find("secret"), std::string::npos);
}
