#pragma once
// Content tests of a large-object value, used to pick the view that shows it.
// Each takes the value's bytes and answers; a NULL value is tested by the
// caller (every test is false for it). Lengths and positions count bytes.
#include <QByteArray>

// At least 10 bytes, and "rtf" (lower case) within the first 10.
bool IsRtfContent(const QByteArray& bytes);
// Begins with "[", or with "{" unless "rtf" occurs within the first 10
// bytes. No blank is skipped.
bool IsJsonContent(const QByteArray& bytes);
// At least 5 bytes; begins with "<?xml" in any letter case, or the last 100
// bytes, trimmed (bytes 0-32), then cut after their last CR and trimmed
// again, begin with "</" and end with ">".
bool IsXmlContent(const QByteArray& bytes);
// At least 20 bytes, the first 20 beginning with "<html" or "<!DOCTYPE HTML"
// in any letter case.
bool IsHtmlContent(const QByteArray& bytes);
