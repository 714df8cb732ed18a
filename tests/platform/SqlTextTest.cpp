#include "platform/sqlite/USqlText.h"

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
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskSecretsInMessage(c.Message, c.Sql), c.Masked) << c.Sql;
}
