#pragma once
#include "core/ULogAppender.h"
#include "core/UStringUtils.h"

#include <string>

// Keeps timestamped lines in memory. With a maximum length, the length is
// tested on every 1001st append only; a cut keeps "......" and the last
// MaxLength - 6 bytes of the joined text.
class TMemoryLogAppender : public TLogAppender {
public:
    void Append(const std::string& line) override;
    std::string GetText() const;
    void Clear() { Lines.clear(); }

    int GetMaxLength() const { return MaxLength; }
    void SetMaxLength(int maxLength) { MaxLength = maxLength; }
    size_t LineCount() const { return Lines.size(); }

    // Stores an entry with the given stamp; Append uses the current time.
    void AppendStamped(const std::string& stamp, const std::string& line);

private:
    void TrimToMaxLength();

    int Counter = 0;
    TStringList Lines;
    int MaxLength = 0;
};
