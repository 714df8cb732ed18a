#pragma once
#include <string>

// Receives lines already formatted by a logger. Level is the lowest message
// level the appender accepts; a new appender accepts everything.
class TLogAppender {
public:
    virtual ~TLogAppender() = default;

    int GetLevel() const { return Level; }
    TLogAppender* SetDebugLevel() { Level = 0; return this; }
    TLogAppender* SetInfoLevel() { Level = 1; return this; }
    TLogAppender* SetErrorLevel() { Level = 3; return this; }

    virtual void Append(const std::string& line) = 0;

protected:
    int Level = 0;
};
