#include "platform/sqlite/USqlText.h"

#include "core/UNameValueList.h"
#include "core/UPieceFinder.h"
#include "platform/sqlite/UDbError.h"

#include <algorithm>

namespace {
bool IsIdChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A character that continues a name once it has begun: SQLite takes "$" too.
bool IsNameChar(char c)
{
    return IsIdChar(c) || c == '$';
}

// End (one past) of the parameter ":name", "@name" or "$name" that starts at
// start, as SQLite's tokenizer reads it: name characters ("$" included), "::"
// pairs, and after at least one name character a "(...)" without blanks
// ("$a::b(c)" is one parameter). start + 1 when no name follows or a "("
// is left open: SQLite refuses that token, so it is left as written.
size_t VariableEnd(std::string_view sql, size_t start)
{
    size_t i = start + 1;
    size_t n = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (IsNameChar(c)) {
            ++n;
            ++i;
        } else if (c == '(' && n > 0) {
            size_t k = i + 1;
            while (k < sql.size() && sql[k] != ')' && sql[k] != ' ' && (sql[k] < '\t' || sql[k] > '\r'))
                ++k;
            return k < sql.size() && sql[k] == ')' ? k + 1 : start + 1;
        } else if (c == ':' && i + 1 < sql.size() && sql[i + 1] == ':') {
            i += 2;
        } else {
            break;
        }
    }
    return n > 0 ? i : start + 1;
}

// End (one past) of a literal or identifier quoted with q that starts at
// start; a doubled q stands for itself. npos when it is not closed.
size_t QuotedEnd(std::string_view sql, size_t start, char q)
{
    size_t i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == q) {
            if (i + 1 < sql.size() && sql[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return std::string_view::npos;
}

// Length of a comment starting at i; 0 when none starts there.
size_t CommentLength(std::string_view sql, size_t i)
{
    if (sql.substr(i, 2) == "--") {
        const size_t end = sql.find('\n', i);
        return (end == std::string_view::npos ? sql.size() : end + 1) - i;
    }
    if (sql.substr(i, 2) == "/*") {
        const size_t end = sql.find("*/", i + 2);
        return (end == std::string_view::npos ? sql.size() : end + 2) - i;
    }
    return 0;
}

int AddNamedParameter(std::vector<std::string>& names, int& maxIndex, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (!names[i].empty() && SameText(names[i], name))
            return static_cast<int>(i) + 1;
    names.resize(static_cast<size_t>(++maxIndex));
    names.back() = name;
    return maxIndex;
}

}

std::string TranslateParameters(std::string_view sql, std::vector<std::string>& names, int maxNumber)
{
    std::string out;
    out.reserve(sql.size() + 16);
    names.clear();
    int maxIndex = 0;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        size_t skip = 0;
        if (c == '\'' || c == '"' || c == '`') {
            const size_t end = QuotedEnd(sql, i, c);
            skip = (end == std::string_view::npos ? sql.size() : end) - i;
        } else if (c == '[') {
            const size_t end = sql.find(']', i);
            skip = (end == std::string_view::npos ? sql.size() : end + 1) - i;
        } else {
            skip = CommentLength(sql, i);
        }
        if (skip > 0) {
            out.append(sql.substr(i, skip));
            i += skip;
            continue;
        }
        if (c == '?') {
            size_t j = i + 1;
            while (j < sql.size() && sql[j] >= '0' && sql[j] <= '9')
                ++j;
            int index = 0;
            if (j == i + 1) {
                index = ++maxIndex;
                names.resize(static_cast<size_t>(maxIndex));
            } else {
                std::string digits(sql.substr(i + 1, j - i - 1));
                digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
                // Refused before a name is made for every number below it.
                if (digits.size() > 9 || std::stoi(digits) > maxNumber)
                    RaiseDataAccessError("the parameter ?" + digits + " is above the limit of " +
                                         std::to_string(maxNumber) + " parameters of a statement on this connection");
                index = std::stoi(digits);
                if (index == 0) {  // SQLite's own message says which numbers it takes
                    out.append(sql.substr(i, j - i));
                    i = j;
                    continue;
                }
                maxIndex = std::max(maxIndex, index);
                if (names.size() < static_cast<size_t>(maxIndex))
                    names.resize(static_cast<size_t>(maxIndex));
            }
            out += '?';
            out += std::to_string(index);
            i = j;
            continue;
        }
        if (IsIdChar(c)) {
            // A name or a number: SQLite reads a "$" inside one as part of it
            // ("a$b", "price$usd"); only a "$" that starts a token is a parameter.
            size_t j = i + 1;
            while (j < sql.size() && IsNameChar(sql[j]))
                ++j;
            out.append(sql.substr(i, j - i));
            i = j;
            continue;
        }
        if (c == ':' || c == '@' || c == '$') {
            size_t j = i + 1;
            std::string name;
            bool found = false;
            if (j < sql.size() && sql[j] == '[') {
                const size_t end = sql.find(']', j);
                if (end != std::string_view::npos) {
                    name = std::string(sql.substr(j + 1, end - j - 1));
                    j = end + 1;
                    found = true;
                }
            } else if (j < sql.size() && sql[j] == '"') {
                const size_t end = QuotedEnd(sql, j, '"');
                if (end != std::string_view::npos) {
                    for (size_t k = j + 1; k + 1 < end; ++k) {
                        name += sql[k];
                        if (sql[k] == '"')
                            ++k;
                    }
                    j = end;
                    found = true;
                }
            } else {
                j = VariableEnd(sql, i);
                found = j > i + 1;
                name = std::string(sql.substr(i + 1, j - i - 1));
            }
            if (found) {
                out += '?';
                out += std::to_string(AddNamedParameter(names, maxIndex, name));
                i = j;
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}


std::string_view SkipBlanksAndComments(std::string_view text)
{
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '\0' && static_cast<unsigned char>(text[i]) <= 32) {
            ++i;
            continue;
        }
        const size_t comment = CommentLength(text, i);
        if (comment == 0)
            break;
        i += comment;
    }
    return text.substr(i);
}

bool OnlyBlanksAndComments(std::string_view text)
{
    text = SkipBlanksAndComments(text);
    while (!text.empty() && text.front() == ';')
        text = SkipBlanksAndComments(text.substr(1));
    return text.empty();
}

namespace {
struct TToken {
    size_t Start = 0;
    size_t End = 0;
    bool Word = false;  // a bare word (letters, digits, "_")
};

// The next token at or after pos, skipping blanks and comments; false at the end.
bool NextToken(std::string_view sql, size_t& pos, TToken& token)
{
    pos = static_cast<size_t>(SkipBlanksAndComments(sql.substr(pos)).data() - sql.data());
    if (pos >= sql.size())
        return false;
    token.Start = pos;
    token.Word = false;
    const char c = sql[pos];
    size_t end = pos + 1;
    if (c == '\'' || c == '"' || c == '`') {
        end = QuotedEnd(sql, pos, c);
        if (end == std::string_view::npos)
            end = sql.size();
    } else if (c == '[') {
        end = sql.find(']', pos);
        end = end == std::string_view::npos ? sql.size() : end + 1;
    } else if ((c == 'x' || c == 'X') && end < sql.size() && sql[end] == '\'') {
        end = QuotedEnd(sql, end, '\'');  // a blob literal
        if (end == std::string_view::npos)
            end = sql.size();
    } else if (IsIdChar(c)) {
        while (end < sql.size() && IsNameChar(sql[end]))
            ++end;
        token.Word = true;
    }
    token.End = end;
    pos = end;
    return true;
}
}

namespace {
// The spans [first, second) of the text that hold secret values: the whole
// value of "PRAGMA [schema.]key|rekey|hexkey|hexrekey = value" (up to the
// ";" that ends the statement) or "(value)" (up to its ")"), and of
// "ATTACH ... KEY value" (up to the ";"). A value is everything up to there,
// so "-1234", "'a' || 'b'" and an unterminated literal are covered whole.
std::vector<std::pair<size_t, size_t>> SecretSpans(std::string_view text)
{
    enum { None, Pragma, PragmaDot, PragmaName, KeyValue, Attach } state = None;
    std::vector<std::pair<size_t, size_t>> spans;
    bool inParens = false;
    size_t pos = 0;
    TToken token;
    while (NextToken(text, pos, token)) {
        const std::string_view word = text.substr(token.Start, token.End - token.Start);
        const std::string lower = token.Word ? LowerCaseAscii(word) : std::string();
        if (word == ";") {
            state = None;
            continue;
        }
        switch (state) {
        case None:
            state = lower == "pragma" ? Pragma : lower == "attach" ? Attach : None;
            break;
        case Pragma:
        case PragmaDot:
            if (token.Word && (lower == "key" || lower == "rekey" || lower == "hexkey" || lower == "hexrekey"))
                state = PragmaName;
            else if (token.Word && state == Pragma)
                state = PragmaDot;  // perhaps a schema name
            else if (word == "." && state == PragmaDot)
                state = Pragma;
            else
                state = None;
            break;
        case PragmaName:
            inParens = word == "(";
            state = word == "=" || word == "(" ? KeyValue : None;
            break;
        case KeyValue: {
            // The value runs to the ";" of the statement, or to the ")" that
            // closes "(value)"; parentheses inside it are skipped over.
            const size_t first = token.Start;
            size_t last = token.End;
            int depth = word == "(" ? 1 : 0;
            bool closed = inParens && depth == 0 && word == ")";
            if (closed)
                last = first;
            size_t next = pos;
            TToken more;
            while (!closed && NextToken(text, next, more)) {
                const std::string_view w = text.substr(more.Start, more.End - more.Start);
                if (w == ";" && depth == 0)
                    break;
                if (w == "(") {
                    ++depth;
                } else if (w == ")") {
                    if (depth == 0 && inParens)
                        break;
                    if (depth > 0)
                        --depth;
                }
                last = more.End;
                pos = next;
            }
            if (last > first)
                spans.emplace_back(first, last);
            state = None;
            break;
        }
        case Attach:
            if (lower == "key") {
                inParens = false;
                state = KeyValue;
            }
            break;
        }
    }
    return spans;
}
}

std::string MaskSecretsInSql(const std::string& sql)
{
    const std::string_view text(sql);
    std::string result;
    size_t copied = 0;
    for (const auto& [first, last] : SecretSpans(text)) {
        result.append(text.substr(copied, first - copied));
        result += "'***'";
        copied = last;
    }
    result.append(text.substr(copied));
    return result;
}

std::string MaskSecretsInMessage(const std::string& message, const std::string& sql)
{
    const std::string_view text(sql);
    // Every piece of a secret value that a message could quote: the whole
    // value, each of its tokens and the inside of a quoted one. A value of
    // one character is masked only where it stands alone, so that the words
    // around it stay readable.
    std::vector<std::string> pieces;
    bool single[256] = {};
    for (const auto& [first, last] : SecretSpans(text)) {
        if (last - first == 1)
            single[static_cast<unsigned char>(text[first])] = true;
        else
            pieces.emplace_back(text.substr(first, last - first));
        size_t pos = first;
        TToken token;
        while (pos < last && NextToken(text.substr(0, last), pos, token)) {
            const std::string_view word = text.substr(token.Start, token.End - token.Start);
            if (word.size() >= 2)
                pieces.emplace_back(word);
            if (word.size() >= 4 && (word.front() == '\'' || word.front() == '"'))
                pieces.emplace_back(word.substr(1, word.back() == word.front() ? word.size() - 2 : word.size() - 1));
        }
    }
    // One pass over the message as it came: each run of bytes inside any
    // piece becomes one "***", and nothing is looked for in a mask.
    std::vector<bool> covered = TPieceFinder(pieces).Covered(message);
    const size_t n = message.size();
    for (size_t i = 0; i < n; ++i)
        if (single[static_cast<unsigned char>(message[i])] && (i == 0 || !IsNameChar(message[i - 1])) &&
            (i + 1 == n || !IsNameChar(message[i + 1])))
            covered[i] = true;
    std::string result;
    result.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        if (!covered[i])
            result += message[i];
        else if (i == 0 || !covered[i - 1])
            result += "***";
    }
    return result;
}

std::string QuoteIdentifier(const std::string& name)
{
    std::string quoted = "\"";
    for (const char c : name) {
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

std::vector<TSqlToken> SqlTokens(std::string_view sql)
{
    std::vector<TSqlToken> tokens;
    size_t pos = 0;
    TToken token;
    while (NextToken(sql, pos, token))
        tokens.push_back({sql.substr(token.Start, token.End - token.Start), token.Word});
    return tokens;
}
