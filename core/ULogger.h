#pragma once
#include <string>
#include <vector>

class TLogAppender;

// A named logger: formats a message with its level prefix and hands the line
// to every appender whose level the message reaches. The logger does not own
// its appenders; whoever creates one removes it before freeing it.
class TLogger {
public:
    void AddAppender(TLogAppender* appender);
    void RemoveAppender(TLogAppender* appender);

    void Log(int level, const std::string& message);
    void Debug(const std::string& message) { Log(0, message); }
    void Info(const std::string& message) { Log(1, message); }
    void Error(const std::string& message) { Log(3, message); }

    static std::string FormatLine(int level, const std::string& message);
    // The message of a line FormatLine made, without its level marker.
    static std::string MessageOf(const std::string& line);

private:
    std::vector<TLogAppender*> Appenders;
    bool InLog = false;
};
