#pragma once
// Errors are exceptions that carry a message text (std::runtime_error and
// its standard relatives). The one exception type of our own is the silent
// abort: it ends the current action without being reported to the user.
#include <exception>

class EAbort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};
