#include "ui/fieldeditor/ULobContentSniffer.h"
#include "ui/fieldeditor/UViewChoice.h"
#include "ui/viewparts/HostilePictures.h"
#include "ui/views/ViewTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
QByteArray B(const char* text)
{
    return QByteArray(text);
}

// The tail test of XML as it stood before lines were cut at LF: the whole
// tail, trimmed, begins with a closing tag.
bool TrimmedStartsWithClosingTag(const QByteArray& tail)
{
    return tail.trimmed().startsWith("</");
}
}

TEST(LobContentSniffer, ContentTests)
{
    const QByteArray html20 = "<!doctype html><p>x</p>";
    const struct {
        QByteArray Value;
        bool Rtf, Json, Xml, Html;
    } cases[] = {
        {B("{\\rtf1\\ansi x}"), true, false, false, false},
        {B("{\\rtf}"), false, false, false, false},             // fewer than 10 bytes, holds "rtf"
        {B("{\\RTF1\\ansi x}"), false, true, false, false},      // "rtf" is case-sensitive
        {B("xxxxxxxxrtf"), false, false, false, false},         // "rtf" past the first 10 bytes
        {B("xxxxxxxrtf"), true, false, false, false},
        {B("[1,2]"), false, true, false, false},
        {B(" [1,2]"), false, false, false, false},              // no blank is skipped
        {B("{\"a\":1}"), false, true, false, false},
        {B("<?XML version=\"1.0\"?><a/>"), false, false, true, false},
        {B("<a>\r\n<b/>\r\n</a>"), false, false, true, false},
        {B("<a>\n<b/>\n</a>"), false, false, true, false},      // the last line after LF
        {B("<a>\r<b/>\r</a>"), false, false, true, false},      // ... or after CR
        {B("<a>\n<b/>\n</a>x"), false, false, false, false},
        {B("<a/>"), false, false, false, false},                // fewer than 5 bytes
        {B("text\r\n  </a>  \r\n\t"), false, false, true, false}, // trimmed tail, then after the last CR
        {B("<html><body>x</body>"), false, false, false, true},
        {B("<HTML><body>x</body>"), false, false, false, true},
        {html20, false, false, false, true},
        {B("<!doctype html>1234"), false, false, false, false}, // 19 bytes
        {B("<html><body>x</body>\r\n</html>"), false, false, true, true},
        {QByteArray(), false, false, false, false},
        {QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false, false, false, false},
    };
    for (const auto& c : cases) {
        const std::string label = c.Value.toStdString();
        EXPECT_EQ(IsRtfContent(c.Value), c.Rtf) << label;
        EXPECT_EQ(IsJsonContent(c.Value), c.Json) << label;
        EXPECT_EQ(IsXmlContent(c.Value), c.Xml) << label;
        EXPECT_EQ(IsHtmlContent(c.Value), c.Html) << label;
    }
    // Only the last 100 bytes count for the closing tag.
    EXPECT_TRUE(IsXmlContent(QByteArray(500, 'x') + "\r</root>"));
    EXPECT_FALSE(IsXmlContent(QByteArray("\r</root>") + QByteArray(120, ' ') + "x"));
}

TEST(LobContentSniffer, ViewChoice)
{
    const QByteArray xmlCrLf = "<a>\r\n<b/>\r\n</a>";
    const struct {
        TFieldType Kind;
        bool Null;
        QByteArray Value;
        bool Picture;
        TViewKind View;
    } cases[] = {
        {ftBlob, true, QByteArray(), true, TViewKind::Hex},
        {ftMemo, true, QByteArray(), false, TViewKind::Hex},
        {ftMemo, false, B("{\\rtf1\\ansi x}"), false, TViewKind::Rich},
        {ftMemo, false, B("{\\rtf}"), false, TViewKind::Memo},
        {ftWideMemo, false, B("<?xml version=\"1.0\"?><a/>"), false, TViewKind::Xml},
        {ftMemo, false, xmlCrLf, false, TViewKind::Xml},
        {ftMemo, false, B("<a>\n<b/>\n</a>"), false, TViewKind::Xml},
        {ftMemo, false, B("[1,2]"), false, TViewKind::Json},
        {ftMemo, false, B(" [1,2]"), false, TViewKind::Memo},
        {ftMemo, false, B("<html><body>x</body>"), false, TViewKind::Html},
        // An HTML document goes to the HTML view whatever its last line.
        {ftMemo, false, B("<html><body>x</body>\r\n</html>"), false, TViewKind::Html},
        {ftMemo, false, B("<html><body>x</body>\n</html>\n"), false, TViewKind::Html},
        {ftMemo, false, B("<!DOCTYPE html>\n<html>\n<body>x</body>\n</html>"), false, TViewKind::Html},
        {ftMemo, false, B("<?xml version=\"1.0\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\"/>"), false,
         TViewKind::Xml},
        {ftMemo, false, B("plain text"), false, TViewKind::Memo},
        {ftMemo, false, QByteArray(""), false, TViewKind::Memo},
        {ftFmtMemo, false, B("anything"), false, TViewKind::Rich},
        {ftGraphic, false, B("anything"), false, TViewKind::Image},
        {ftBlob, false, B("\x89PNG..."), true, TViewKind::Image},
        {ftBlob, false, B("{\\rtf1\\ansi x}"), false, TViewKind::Rich},
        {ftBlob, false, xmlCrLf, false, TViewKind::Hex},  // blobs are not tested for XML, JSON, HTML
        {ftBlob, false, B("[1,2]"), false, TViewKind::Hex},
        {ftString, false, B("[1,2]"), false, TViewKind::Hex},
        {ftVarBytes, false, B("{\\rtf1\\ansi x}"), false, TViewKind::Hex},
    };
    for (const auto& c : cases) {
        int asked = 0;
        const TViewKind view = ChooseBlobView(c.Kind, c.Null, c.Value, [&] {
            ++asked;
            return c.Picture;
        });
        EXPECT_EQ(ViewKindName(view), std::string(ViewKindName(c.View)))
            << FieldTypeName(c.Kind) << " " << c.Value.toStdString();
        // Only a blob value is decoded as a picture.
        EXPECT_EQ(asked, (c.Kind == ftBlob && !c.Null) ? 1 : 0) << c.Value.toStdString();
    }
}

namespace {
QByteArray RandomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes[i] = static_cast<char>(seed >> 24);
    }
    return bytes;
}

QByteArray Utf16(const char* text)
{
    const QString s = QString::fromLatin1(text);
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}
}

TEST(LobContentSniffer, BytesThatAreNoTextNeverGoToTheHtmlOrRichView)
{
    const QByteArray html = "<!DOCTYPE html><html><body>x</body></html>";
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Arial;}} x}";
    const QByteArray png = PngBytes(40, 30);
    const struct {
        const char* Label;
        QByteArray Value;
        TViewKind Memo, Blob, FormattedMemo;
    } cases[] = {
        {"random bytes", RandomBytes(5000, 7), TViewKind::Memo, TViewKind::Hex, TViewKind::Hex},
        {"random bytes after an HTML start", B("<html><body>") + RandomBytes(5000, 9), TViewKind::Memo,
         TViewKind::Hex, TViewKind::Hex},
        {"random bytes after an RTF start", B("{\\rtf1\\ansi") + RandomBytes(5000, 11), TViewKind::Memo,
         TViewKind::Hex, TViewKind::Hex},
        {"a PNG", png, TViewKind::Memo, TViewKind::Image, TViewKind::Hex},
        {"UTF-16 HTML", Utf16("<html><body>some text</body>"), TViewKind::Memo, TViewKind::Hex, TViewKind::Hex},
        // Begins with "{" and holds no "rtf" in its first 10 bytes: JSON.
        {"UTF-16 RTF", Utf16("{\\rtf1\\ansi x}"), TViewKind::Json, TViewKind::Hex, TViewKind::Hex},
        {"HTML with a NUL", QByteArray("<html><body>a\0b</body>", 23), TViewKind::Memo, TViewKind::Hex,
         TViewKind::Hex},
        {"RTF with a NUL", QByteArray("{\\rtf1\\ansi\0x}", 14), TViewKind::Memo, TViewKind::Hex, TViewKind::Hex},
        {"real HTML", html, TViewKind::Html, TViewKind::Hex, TViewKind::Rich},
        {"real RTF", rtf, TViewKind::Rich, TViewKind::Rich, TViewKind::Rich},
        {"UTF-8 RTF", B("{\\rtf1\\ansi h\xc3\xa9llo}"), TViewKind::Rich, TViewKind::Rich, TViewKind::Rich},
    };
    for (const auto& c : cases) {
        const TValueSample sample = SampleOf(c.Value);
        const auto picture = [&] { return IsPictureHeader(sample.Head, sample.IsWhole()); };
        EXPECT_EQ(ViewKindName(ChooseBlobView(ftMemo, false, sample, picture)), std::string(ViewKindName(c.Memo)))
            << c.Label;
        EXPECT_EQ(ViewKindName(ChooseBlobView(ftBlob, false, sample, picture)), std::string(ViewKindName(c.Blob)))
            << c.Label;
        EXPECT_EQ(ViewKindName(ChooseBlobView(ftFmtMemo, false, sample, picture)),
                  std::string(ViewKindName(c.FormattedMemo)))
            << c.Label;
    }
}

TEST(LobContentSniffer, TheChoiceLooksAtTheFirstBytesAndTheLastOnly)
{
    // A text of 1 MiB: only the head and the tail are in the sample.
    const QByteArray large = B("<root>\r\n") + QByteArray(1 << 20, 'x') + B("\r\n</root>");
    const TValueSample sample{large.left(ViewSampleHeadSize), large.right(ViewSampleTailSize), large.size()};
    EXPECT_FALSE(sample.IsWhole());
    EXPECT_EQ(ChooseBlobView(ftMemo, false, sample, nullptr), TViewKind::Xml);
    EXPECT_EQ(ChooseBlobView(ftMemo, false, SampleOf(large), nullptr), TViewKind::Xml);
    // A UTF-8 character cut at the end of the head is still text; cut at the
    // end of the whole value it is not.
    const QByteArray cut = B("<html><body>") + QByteArray(20, 'a') + B("\xc3");
    EXPECT_TRUE(LooksLikeText(cut, false));
    EXPECT_FALSE(LooksLikeText(cut, true));
    EXPECT_FALSE(LooksLikeText(B("\xc0\xaf overlong"), false));
    EXPECT_FALSE(LooksLikeText(B("\xed\xa0\x80 surrogate"), false));
    EXPECT_TRUE(LooksLikeText(B("tab\t cr\r lf\n esc\x1b"), true));
    EXPECT_FALSE(LooksLikeText(B("bell\x07"), true));
}

// An HTML page goes to the HTML view whether or not its last 100 bytes
// happen to begin with a closing tag: one trailing byte decided it before.
TEST(LobContentSniffer, HtmlPagesGoToTheHtmlViewWhateverTheirTail)
{
    // 275 bytes whose last 100 begin with "</p>".
    const QByteArray closers = "\n</body>\n</html>";
    QByteArray tail = "</p>";
    while (tail.size() + closers.size() + 7 <= 100)
        tail += "\n</div>";
    tail += QByteArray(100 - tail.size() - closers.size(), ' ') + closers;
    QByteArray page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>t</title></head>\n"
                      "<body>\n<div><div><div><div><div><div><div><div><div><div><div><p>";
    page += QByteArray(175 - page.size(), 'w') + tail;
    ASSERT_EQ(page.size(), 275);
    ASSERT_TRUE(TrimmedStartsWithClosingTag(page.right(100)));
    for (const QByteArray& value : {page, page + "\n", page + "\r\n", page + "\n\n"})
        EXPECT_EQ(ChooseBlobView(ftMemo, false, value, nullptr), TViewKind::Html) << value.size();
}

// Debian's own HTML: the API pages of nodejs's documentation (all.html
// among them, which begins "<!DOCTYPE html>" and ends in closing tags on
// LF-ended lines) all open in the HTML view, sampled as the field editor
// samples a value.
TEST(LobContentSniffer, DebianHtmlPagesGoToTheHtmlView)
{
    const QDir folder(QStringLiteral("/usr/share/doc/nodejs/api"));
    const QStringList pages = folder.entryList({QStringLiteral("*.html")}, QDir::Files);
    if (pages.isEmpty())
        GTEST_SKIP() << "nodejs's documentation is not installed";
    for (const QString& name : pages) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        TValueSample sample;
        sample.Size = file.size();
        sample.Head = file.read(ViewSampleHeadSize);
        file.seek(std::max<qint64>(0, sample.Size - ViewSampleTailSize));
        sample.Tail = file.read(ViewSampleTailSize);
        EXPECT_EQ(ViewKindName(ChooseBlobView(ftMemo, false, sample, nullptr)), std::string("Html")) << name.toStdString();
    }
}

TEST(LobContentSniffer, PictureHeader)
{
    const QByteArray png = PngBytes(300, 200);
    EXPECT_TRUE(IsPictureHeader(png, true));
    // The first bytes of a larger picture tell it.
    EXPECT_TRUE(IsPictureHeader(png.left(64), false));
    EXPECT_FALSE(IsPictureHeader(RandomBytes(4096, 3), false));
    EXPECT_FALSE(IsPictureHeader(B("no picture"), true));
    EXPECT_FALSE(IsPictureHeader(QByteArray(), true));
    // An SVG is told by its first bytes, plain or compressed, and never
    // parsed here (the compressed one unpacks to 63 MiB); other gzip data
    // is no picture.
    EXPECT_TRUE(IsPictureHeader(EmptyGroupsSvgz(63 * 1024 * 1024), true));
    EXPECT_TRUE(IsPictureHeader(B("<?xml version='1.0'?>\n<svg xmlns='http://www.w3.org/2000/svg'><g>"), true));
    EXPECT_FALSE(IsPictureHeader(GzipOfRepeated("<html>", "<p>x</p>", 1000, "</html>"), true));
    EXPECT_FALSE(IsPictureHeader(B("<?xml version='1.0'?>\n<html><body><svg width='4' height='4'/></body></html>"), true));
    EXPECT_TRUE(IsPictureHeader(B("<?xml version='1.0'?>\n<!-- a drawing -->\n<s:svg xmlns:s='http://www.w3.org/2000/svg'>"),
                                false));
}
