#pragma once
#include <string>
#include <string_view>
#include <vector>

// The statements of a script as SQLite reads them, each with its closing
// ";" and trimmed of the blanks around it; a ";" inside a string, quoted
// name, comment or trigger body does not end a statement. Pieces that hold
// only blanks and comments are left out; a last statement without ";" is
// kept as it stands.
std::vector<std::string> SplitSqlStatements(std::string_view sql);
