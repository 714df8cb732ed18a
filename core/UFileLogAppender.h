#pragma once
#include "core/ULogAppender.h"

// Appends one timestamped line per call to a text file (opened and closed for
// every line). A line that cannot be written goes to stderr instead: logging
// never throws into the code that logs.
class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(std::string fileName) : FileName(std::move(fileName)) {}
    const std::string& GetFileName() const { return FileName; }
    void Append(const std::string& line) override;

private:
    std::string FileName;
};
