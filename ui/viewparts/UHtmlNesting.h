#pragma once
// How long HTML takes to read, judged from its text before it is parsed.
// Qt's HTML reader walks up from every element through all those around
// it, so its time grows with the elements times their nesting: 8,000 nested
// <div> (40 KiB) take a second, 8,000 nested tables (256 KiB) twelve.
//
// HtmlReadingWork counts that work: for each element that opens, the
// elements open around it, read as an HTML reader nests them. Elements
// that never hold others (<br>, <img>, ...) and those written "<x/>" are
// not open; an end tag closes its element and those opened inside it, and
// is passed over when no such element is open; an element whose end tag may
// be left out (<p>, <li>, <td>, <tr>, <option>, ...) is closed by the next of
// its kind, and a row or a section of a table closes its open cells and rows. Comments, declarations, and the text of
// <script>, <style>, <textarea> and <title> hold no elements. The count
// stops once it passes limit; it takes time in proportion to the text.
#include <QStringView>

// Up to this, HTML reads within about 0.1 s.
inline constexpr qint64 MaxHtmlReadingWork = 4 * 1024 * 1024;

qint64 HtmlReadingWork(QStringView html, qint64 limit = MaxHtmlReadingWork);
