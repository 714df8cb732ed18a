#pragma once
// Blocking HTTP requests with a time-out, for the few calls the program
// makes to its configured servers (version check, exception report). The
// call returns when the answer is complete, the request failed or the
// time-out passed; meanwhile the calling thread's events are processed, so
// windows keep painting.
#include <string>
#include <utility>
#include <vector>

struct THttpResult {
    // The HTTP status (200, 404 ...); 0 when no answer came.
    int Status = 0;
    std::string Body;
    // Empty on success; otherwise why the request failed (no connection,
    // time-out, ...).
    std::string Error;
};

using THttpFields = std::vector<std::pair<std::string, std::string>>;

// The default time-out of every request, in milliseconds.
inline constexpr int HttpTimeoutMs = 10000;

// GET of the address with a browser-like User-Agent.
THttpResult HttpGet(const std::string& url, int timeoutMs = HttpTimeoutMs);
// POST of the fields, in order: application/x-www-form-urlencoded when
// filePath is empty, else multipart/form-data with one part per field and
// then the file as the part fileField (its own file name, its bytes).
// Raises std::runtime_error when the file cannot be read.
THttpResult HttpPost(const std::string& url, const THttpFields& fields, const std::string& fileField = std::string(),
                     const std::string& filePath = std::string(), int timeoutMs = HttpTimeoutMs);
// The value with every byte but A-Z a-z 0-9 - . _ ~ percent-encoded.
std::string UrlEncode(const std::string& value);
