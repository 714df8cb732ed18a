#pragma once
// Reading SQL text the way SQLite's tokenizer does, for the few things the
// data-access layer needs: parameters, and what follows a statement.
#include <string>
#include <string_view>
#include <vector>

// Rewrites every parameter of the text as "?N" and returns the new text;
// names[N-1] is the name of parameter N (empty for a positional one). The
// parameter forms are those described in UDbQuery.h. String literals, quoted
// identifiers and comments are copied unchanged. A "?N" with N above
// maxNumber (the connection's SQLITE_LIMIT_VARIABLE_NUMBER) raises a
// data-access error naming N and the limit; "?0" is left for SQLite to refuse.
std::string TranslateParameters(std::string_view sql, std::vector<std::string>& names, int maxNumber = 32766);
// The name as a quoted identifier: "name", inner double quotes doubled, so
// that no name can change the statement it stands in.
std::string QuoteIdentifier(const std::string& name);
// The tokens of the text, blanks and comments left out: a bare word
// (letters, digits, "_"; a number too), a quoted literal or identifier
// whole, or one character of any other kind.
struct TSqlToken {
    std::string_view Text;
    bool Word = false;
};
std::vector<TSqlToken> SqlTokens(std::string_view sql);
// The text after its leading blanks and comments.
std::string_view SkipBlanksAndComments(std::string_view text);
// True when the text holds nothing but blanks, ";" and comments (a zero
// byte counts as content).
bool OnlyBlanksAndComments(std::string_view text);
// The text with the values of "PRAGMA key", "rekey", "hexkey", "hexrekey"
// and of "ATTACH ... KEY" replaced by '***', for logs. A value is all of it
// up to the ";" that ends its statement (or the ")" of "PRAGMA key(...)"):
// "key = -1234" and "key = 'a' || 'b'" are masked whole.
std::string MaskSecretsInSql(const std::string& sql);
// An error message about that text (SQLite quotes tokens in its messages,
// such as an unterminated literal: unrecognized token: "'secret") with every
// piece of those values replaced by ***.
std::string MaskSecretsInMessage(const std::string& message, const std::string& sql);
