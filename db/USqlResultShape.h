#pragma once
// Whether each row of a statement's result is one row of a table, or is
// built of several (a compound of selects, a group, a distinct row, an
// aggregate, a window). SQLite names a column's table from one branch of a
// compound and from any row of a group, so only the first kind can be
// written back.
//
// Two looks, each for what the other cannot see:
// - SQLite's query plan: compounds and the views, common table expressions
//   and subqueries it could not merge into the statement (grouped,
//   distinct, compound, windowed or limited ones), and temporary trees for
//   a group or a distinct result. Subqueries of expressions (IN, EXISTS, a
//   scalar subquery) do not shape the rows and are passed over.
// - The statement's own words outside its subqueries: DISTINCT, GROUP BY,
//   a window (OVER, WINDOW) and a call of an aggregate function (any that
//   the connection knows as one, with that number of arguments), which the
//   plan does not show when an index serves them.
#include <string>

class TDbConnection;

// Why the rows of sql are not rows of a table; empty when they are.
std::string ResultShapeProblem(TDbConnection& connection, const std::string& sql);
