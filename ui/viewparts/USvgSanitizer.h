#pragma once
// SVG text made safe to render: the renderer reads any file an <image>
// names (a device or a fifo included), so every reference out of the
// document is dropped before it sees the text.
#include <QByteArray>

// The SVG text with every "href" attribute (any prefix) removed unless it
// points inside the document ("#id") or holds an inline picture
// ("data:...;base64,...") that is no SVG itself and declares at most
// maxNestedPixels pixels; an <image> or <use> that loses its reference
// is left out whole. Comments, processing instructions and the
// document type (with its entity declarations; entities are expanded on
// the way) are dropped. Empty when the text is not well-formed XML.
QByteArray SvgWithoutExternalReferences(const QByteArray& svg, qint64 maxNestedPixels);

// The bytes of a gzip stream, at most maxBytes of them; empty when the
// stream is broken or would give more.
QByteArray GunzipBounded(const QByteArray& gzip, qint64 maxBytes);
