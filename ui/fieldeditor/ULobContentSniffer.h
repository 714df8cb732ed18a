#pragma once
// Content tests of a large-object value, used to pick the view that shows it.
// Each takes the value's bytes and answers; a NULL value is tested by the
// caller (every test is false for it). Lengths and positions count bytes.
// The JSON, XML and HTML tests look past a UTF-8 byte-order mark at the
// start.
#include <QByteArray>

// At least 10 bytes, and "rtf" (lower case) within the first 10.
bool IsRtfContent(const QByteArray& bytes);
// Begins with "[", or with "{" unless "rtf" occurs within the first 10
// bytes. No blank is skipped.
bool IsJsonContent(const QByteArray& bytes);
// At least 5 bytes; begins with "<?xml" in any letter case, or the last 100
// bytes, trimmed (bytes 0-32), then cut after their last CR or LF and
// trimmed again, begin with "</" and end with ">".
bool IsXmlContent(const QByteArray& bytes);
// The same on a sample: the value's first bytes and its last 100 (or fewer
// when the value is shorter).
bool IsXmlContent(const QByteArray& head, const QByteArray& tail);
// At least 20 bytes, the first 20 beginning with "<html" or "<!DOCTYPE HTML"
// in any letter case.
bool IsHtmlContent(const QByteArray& bytes);
// Text that the text views can show as it is: no NUL or other control
// character but TAB, LF, VT, FF, CR and ESC, and UTF-8 throughout (a
// character cut at the end of a head that is not the whole value counts).
// UTF-16 text is no such text (it holds NULs).
bool LooksLikeText(const QByteArray& head, bool isWhole);
// The first bytes of a value are the start of a picture that the image view
// decodes: a picture reader knows its format, and reads its size from these
// bytes (from a head shorter than ViewSampleHeadSize only when it is the
// whole value, and only for JPEG and TIFF, whose size may lie past the
// sample). An SVG, whose size needs the whole drawing parsed, only has to
// start with an <svg> element (the SVG reader takes any XML).
bool IsPictureHeader(const QByteArray& head, bool isWhole);
