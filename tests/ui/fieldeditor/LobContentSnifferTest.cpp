#include "ui/fieldeditor/ULobContentSniffer.h"
#include "ui/fieldeditor/UViewChoice.h"

#include <gtest/gtest.h>

namespace {
QByteArray B(const char* text)
{
    return QByteArray(text);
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
        {B("<a>\n<b/>\n</a>"), false, false, false, false},     // no CR: the whole tail begins with "<a>"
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
        {ftMemo, false, B("<a>\n<b/>\n</a>"), false, TViewKind::Memo},
        {ftMemo, false, B("[1,2]"), false, TViewKind::Json},
        {ftMemo, false, B(" [1,2]"), false, TViewKind::Memo},
        {ftMemo, false, B("<html><body>x</body>"), false, TViewKind::Html},
        {ftMemo, false, B("<html><body>x</body>\r\n</html>"), false, TViewKind::Xml},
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
