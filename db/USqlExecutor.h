#pragma once
#include <string>

// Runs a text of one or more SQL statements as a script.
class TSqlExecutor {
public:
    virtual ~TSqlExecutor() = default;
    // True when every statement ran; a failing statement raises instead.
    virtual bool Execute(const std::string& sql) = 0;
};
