#pragma once
// SVG judged and made safe before it is parsed or drawn. The renderer reads
// any file an <image> names (a device or a fifo included), and its parser
// holds a few KiB for every element, so a small value could take the
// machine: the text is refused beyond fixed bounds, and every reference out
// of the document is dropped before the renderer sees the text.
//
// Bounds, chosen far above real drawings (the SVG icons and wallpapers
// Debian ships stay under 0.5 MiB of text, 2,600 elements and 11 levels):
// the text at most MaxSvgTextBytes once unpacked, at most MaxSvgElements
// elements, nested at most MaxSvgDepth deep; and the inline pictures that
// are kept, at the bytes a pixel their decoders give them, 4 at least
// (DecodedBytesPerPixel; the largest twice: the renderer converts
// each once as it reads it), together with the picture the document
// declares (its root's size, counted up to the size it is drawn at) within
// one budget.
//
// What the cleaning keeps of an "href" attribute (any prefix, any letter
// case of the name): a reference inside the document ("#id"), or an
// inline picture in exactly the form the renderer decodes as one and
// never takes for a file name: after leading and trailing blanks, the
// lower-case "data:" and, after the last "base64,", base64 data of a
// picture that is no SVG itself (it would render its own references) and
// whose size its header gives. "DATA:", "Data:", data without "base64,"
// (case as written) and every other value are dropped; an <image> or <use>
// that loses its reference is left out whole. Comments, processing
// instructions and the document type (with its entity declarations;
// entities are expanded on the way) are dropped. A document type that
// declares attributes is refused: the reader would copy their defaults
// into the elements, beyond every bound on the text.
//
// The cleaned text is bounded as it is written, at MaxSvgTextBytes: what
// entities, escapes or anything else make of the value counts, not what
// the value spells.
//
// Entities: a reference of a few bytes may stand for a long text, and the
// reader expands a run of them into one piece before it is seen. Each
// reference expands to at most MaxSvgEntityChars characters, and a
// document that declares entities has its text bound shrunk by the
// largest expansion over the shortest reference ("&a;"), so that what the
// reader makes of it stays within MaxSvgTextBytes. (Drawing programs
// declare a few namespace names this way: their files keep a bound of
// megabytes.)
#include <QByteArray>
#include <QImage>
#include <QSize>

// What a picture takes in memory for each pixel, decoded, at least: what
// is drawn is drawn at 4 bytes a pixel.
inline constexpr qint64 PictureBytesPerPixel = 4;
// What a pixel of a picture that its decoder gives in format takes (8 for
// 16 bits a channel), PictureBytesPerPixel at least.
qint64 DecodedBytesPerPixel(QImage::Format format);
inline constexpr qint64 MaxSvgTextBytes = 16 * 1024 * 1024;
inline constexpr int MaxSvgElements = 50000;
inline constexpr int MaxSvgDepth = 100;
inline constexpr int MaxSvgEntityChars = 1024;

// The bound an SVG passed, when it was refused.
enum class TSvgBound { None, TextSize, Elements, Depth, InlinePictures, AttributeDeclarations };

struct TCleanSvg {
    QByteArray Text;                     // the cleaned text; empty when refused or not well-formed
    TSvgBound Passed = TSvgBound::None;  // why it was refused (None: not well-formed)
    qint64 InlineBytes = 0;              // the kept inline pictures, as the budget counts them
};

// What an SVG may take: the picture drawn (counted at its declared size,
// or at most DrawnPixels when that is not negative) and its inline
// pictures share Bytes.
struct TSvgBudget {
    qint64 Bytes = 0;
    qint64 DrawnPixels = -1;
    // The bytes the picture drawn counts for when it declares size.
    qint64 DrawnBytes(QSize size) const;
};

// Judges and cleans an SVG, given as text or gzip-compressed (the form
// with "svgz").
TCleanSvg CleanSvg(const QByteArray& bytes, const TSvgBudget& budget);

// True when bytes that begin a value start like SVG text, plain or
// compressed: the first element of their first few KiB is "svg" (only
// those are unpacked).
bool StartsLikeSvg(const QByteArray& head);
