/*
 * Tells whether each row of a statement's result stands for one row of a table, returning the
 * reason when it does not and an empty string when it does. ResultShapeProblem first scans the
 * statement's own tokens outside its subqueries, and reads SQLite's query plan only when that scan
 * finds nothing. A std::exception from either look becomes a fixed refusal. The scan loads the
 * connection's aggregate and window functions at most once, and only when a word is followed by
 * "(".
 */
#include "db/USqlResultShape.h"

#include "core/UStringUtils.h"
#include "platform/sqlite/UDbQuery.h"
#include "platform/sqlite/USqlText.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

const char* const CompoundText =
    "the result is a compound of selects (UNION, INTERSECT or EXCEPT), whose rows do not tell which table they come "
    "from";
const char* const DistinctText = "the result is DISTINCT: a row of it may stand for several rows of its table";
const char* const GroupedText = "the result is grouped (GROUP BY): a row of it stands for a group of rows";
const char* const AggregateText = "the result is an aggregate: a row of it stands for several rows";
const char* const WindowText = "the result uses a window function (OVER)";
const char* const SubqueryText =
    "the result is read through a view or subquery that is itself compound, grouped, distinct, windowed or limited";

bool StartsWith(const std::string& text, const char* prefix)
{
    // rfind from position 0 can only match at index 0, so this is true exactly when text begins
    // with prefix.
    return text.rfind(prefix, 0) == 0;
}

// Reads EXPLAIN QUERY PLAN rows (column 0 the step's id, 1 its parent's, 3 the detail) and returns
// the first problem a step shows.
std::string PlanProblem(TDbConnection& connection, const std::string& sql)
{
    TDbQuery plan(&connection);
    plan.SetSql("EXPLAIN QUERY PLAN " + sql);
    // Steps under a subquery of an expression (IN, EXISTS, a scalar one).
    std::set<std::int64_t> passedOver;
    for (plan.Open(); !plan.Eof(); plan.Next()) {
        const std::int64_t id = plan.GetInt64(0);
        const std::string detail = plan.GetString(3);
        // A step is skipped when it is an expression subquery or its parent was skipped, so a
        // whole subtree under one drops out; a child is caught only if it comes after its parent.
        if (passedOver.count(plan.GetInt64(1)) || detail.find("SCALAR SUBQUERY") != std::string::npos ||
            detail.find("LIST SUBQUERY") != std::string::npos || StartsWith(detail, "REUSE SUBQUERY")) {
            passedOver.insert(id);
            continue;
        }
        if (StartsWith(detail, "COMPOUND QUERY") || StartsWith(detail, "MERGE ("))
            return CompoundText;
        if (StartsWith(detail, "CO-ROUTINE ") || StartsWith(detail, "MATERIALIZE "))
            return SubqueryText;
        if (detail == "USE TEMP B-TREE FOR GROUP BY")
            return GroupedText;
        if (detail == "USE TEMP B-TREE FOR DISTINCT")
            return DistinctText;
        if (detail.find("(DISTINCT)") != std::string::npos)
            return AggregateText;
    }
    return std::string();
}

// The aggregate and window functions the connection knows, by lower-case
// name, with their numbers of arguments (-1: any).
std::map<std::string, std::vector<int>> AggregateFunctions(TDbConnection& connection)
{
    // A name with several argument counts gets one entry per count in its vector. Names are
    // lowered to match the lowered words of WordProblem.
    std::map<std::string, std::vector<int>> functions;
    TDbQuery list(&connection);
    list.SetSql("SELECT name, narg FROM pragma_function_list WHERE type IN ('a', 'w')");
    for (list.Open(); !list.Eof(); list.Next())
        functions[LowerCaseAscii(list.GetString(0))].push_back(static_cast<int>(list.GetInt64(1)));
    return functions;
}

// The number of arguments of the call whose "(" is tokens[open].
int ArgumentCount(const std::vector<TSqlToken>& tokens, size_t open)
{
    // The first ")" at depth 0 closes the call, because depth is tested before it is decremented,
    // and only commas at that depth split arguments. For count ( a , f ( b , c ) ) this gives 2;
    // for count ( ) it gives 0; for count ( * ) it gives 1.
    int depth = 0;
    int commas = 0;
    bool any = false;
    for (size_t i = open + 1; i < tokens.size(); ++i) {
        const std::string_view text = tokens[i].Text;
        if (text == ")" && depth-- == 0)
            break;
        if (text == "(")
            ++depth;
        else if (text == "," && depth == 0)
            ++commas;
        any = true;
    }
    return any ? commas + 1 : 0;
}

std::string WordProblem(TDbConnection& connection, const std::string& sql)
{
    // A stack records, for each open parenthesis, whether it opens a subquery (next word SELECT,
    // WITH or VALUES). An unmatched ")" is ignored.
    const std::vector<TSqlToken> tokens = SqlTokens(sql);
    auto word = [&tokens](size_t i) {
        return i < tokens.size() && tokens[i].Word ? LowerCaseAscii(tokens[i].Text) : std::string();
    };
    std::map<std::string, std::vector<int>> aggregates;
    bool aggregatesRead = false;
    bool compound = false, distinct = false, grouped = false, window = false, aggregate = false;
    // For each open parenthesis, whether it opens a subquery.
    std::vector<bool> parentheses;
    int subqueries = 0;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view text = tokens[i].Text;
        if (text == "(") {
            const std::string next = word(i + 1);
            const bool subquery = next == "select" || next == "with" || next == "values";
            parentheses.push_back(subquery);
            subqueries += subquery ? 1 : 0;
            continue;
        }
        if (text == ")") {
            if (!parentheses.empty()) {
                subqueries -= parentheses.back() ? 1 : 0;
                parentheses.pop_back();
            }
            continue;
        }
        if (subqueries > 0 || !tokens[i].Word)
            continue;
        const std::string name = word(i);
        // For DISTINCT as the first token, word(i - 1) wraps to the largest index and yields an
        // empty string, so it still counts.
        compound = compound || name == "union" || name == "intersect" || name == "except";
        // "IS [NOT] DISTINCT FROM" compares; it does not make rows distinct.
        distinct = distinct || (name == "distinct" && word(i - 1) != "is" && word(i - 1) != "not");
        grouped = grouped || (name == "group" && word(i + 1) == "by");
        window = window || name == "over" || name == "window";
        // An unknown name gets count -2, which matches no arity and not -1. So if the list gives
        // an aggregate max only with one argument, max(a, b) counts 2 and is not an aggregate.
        if (!aggregate && i + 1 < tokens.size() && tokens[i + 1].Text == "(") {
            if (!aggregatesRead) {
                aggregates = AggregateFunctions(connection);
                aggregatesRead = true;
            }
            const auto found = aggregates.find(name);
            const int count = found == aggregates.end() ? -2 : ArgumentCount(tokens, i + 1);
            aggregate = found != aggregates.end() && std::any_of(found->second.begin(), found->second.end(),
                                                                 [count](int n) { return n == count || n == -1; });
        }
    }
    // Only one reason is returned, in this order of precedence.
    return compound   ? CompoundText
           : window   ? WindowText
           : distinct ? DistinctText
           : grouped  ? GroupedText
           : aggregate ? AggregateText
                       : std::string();
}

}  // namespace

std::string ResultShapeProblem(TDbConnection& connection, const std::string& sql)
{
    // A statement whose tokens, function list or plan raise a std::exception is refused rather
    // than treated as writable.
    try {
        std::string problem = WordProblem(connection, sql);
        if (problem.empty())
            problem = PlanProblem(connection, sql);
        return problem;
    } catch (const std::exception&) {
        // A statement whose plan cannot be read is not written back.
        return "the plan of the statement cannot be read";
    }
}
