/*
 * Checks the limits applied to SVG drawings before they reach the renderer, and the cleaning that
 * decides which image references survive. Table-driven tests build inputs with the helpers below
 * or from HostilePictures.h. Each input is probed with ProbePicture under a memory limit, and the
 * test checks the status and that the refusal text holds an expected fragment. Accepted cases are
 * then drawn with DecodePicture. CleanSvg is called directly to check its byte counts and which
 * bound a budget crosses, and PictureNeedsWorker to check which drawings are sent to the worker.
 */
#include "FifoWatch.h"
#include "TestSupport.h"
#include "ui/viewparts/HostilePictures.h"
#include "ui/views/ViewTestSupport.h"

#include "ui/viewparts/UPictureDecoder.h"
#include "ui/viewparts/USvgSanitizer.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {
// Held as qint64 so that products such as 64 * MiB, used as limits and budgets, are computed in 64
// bits.
constexpr qint64 MiB = 1024 * 1024;

// An SVG whose rectangle stands depth elements deep (the root is the first).
QByteArray Nested(int depth)
{
    // The root svg is level 1 and the rect is the last level, so depth - 2 groups sit between
    // them; Nested(3) gives svg > g > rect.
    return "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" + QByteArray("<g>").repeated(depth - 2) +
           "<rect width='10' height='10' fill='red'/>" + QByteArray("</g>").repeated(depth - 2) + "</svg>";
}

// text repeated count times inside the text of a drawing whose document
// type declares entities.
QByteArray WithEntities(const QByteArray& entities, const QByteArray& text, int count)
{
    // The raw input grows by text.size() * count, while the expanded text depends on what the
    // entities declare; WithEntities("...", "&a;", 100000) is about 300 KB before expansion.
    return "<!DOCTYPE svg [" + entities + "]><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><text>" +
           text.repeated(count) + "</text></svg>";
}

// Counts the root too: Elements(n) is the svg element plus n - 1 empty groups, so
// Elements(MaxSvgElements) sits exactly at the bound.
QByteArray Elements(int count)
{
    return "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>" + QByteArray("<g/>").repeated(count - 1) +
           "</svg>";
}
}

TEST(SvgBounds, HostileDrawingsAreRefusedBeforeTheyAreParsed)
{
    // The bomb's expected refusal names the element bound, although its unpacked text is also far
    // past 16 MiB.
    const QByteArray bomb = EmptyGroupsSvgz(63 * MiB);
    const QByteArray smallBomb = EmptyGroupsSvgz(8 * MiB);
    // These asserts keep the compressed inputs small, so the refusals come from what they unpack
    // to and not from their own size.
    ASSERT_LE(bomb.size(), 64 * 1024);
    ASSERT_LE(smallBomb.size(), 9 * 1024);
    // At 4 bytes a pixel, 4000 x 4000 is 64,000,000 bytes (about 61 MiB) and 1000 x 1000 is
    // 4,000,000 bytes. One large picture counted twice is about 122 MiB, within 128 MiB. Eight
    // small ones, the largest counted twice, make 36,000,000 bytes, within 64 MiB but past 16 MiB.
    const QByteArray bigPng = CompactPng(4000);
    const QByteArray png = CompactPng(1000);
    // Limit is the memory limit passed to the probe, and Refusal is a fragment the refusal text
    // must contain. It is empty for accepted or unreadable input. The 5000 x 5000 case needs
    // 100,000,000 bytes at 4 a pixel, past 64 MiB. A stream cut to half still unpacks past the
    // element bound, while one cut to 60 bytes is not recognised as a picture at all.
    const struct {
        const char* Name;
        QByteArray Svg;
        qint64 Limit;
        TPictureStatus Status;
        const char* Refusal;
    } cases[] = {
        {"64 KB unpacking to 63 MiB", bomb, 64 * MiB, TPictureStatus::TooLarge,
         "too large to show: an SVG of more than 50000 elements"},
        {"a comment unpacking to 17 MiB", GzipOfRepeated("<svg xmlns='http://www.w3.org/2000/svg'><!--", " ", 17 * MiB,
                                                        "--></svg>"),
         64 * MiB, TPictureStatus::TooLarge, "too large to show: an SVG of more than 16 MiB of text once unpacked"},
        {"plain text of 17 MiB", "<svg xmlns='http://www.w3.org/2000/svg'>" + QByteArray(17 * MiB, ' ') + "</svg>",
         64 * MiB, TPictureStatus::TooLarge, "more than 16 MiB of text"},
        {"compressed, broken", bomb.left(bomb.size() / 2), 64 * MiB, TPictureStatus::TooLarge, "50000 elements"},
        {"compressed, cut short", EmptyGroupsSvgz(1024).left(60), 64 * MiB, TPictureStatus::NotPicture, ""},
        {"8 KB unpacking to 8 MiB", smallBomb, 64 * MiB, TPictureStatus::TooLarge,
         "too large to show: an SVG of more than 50000 elements"},
        {"elements at the bound", Elements(MaxSvgElements), 64 * MiB, TPictureStatus::Ok, ""},
        {"elements past the bound", Elements(MaxSvgElements + 1), 64 * MiB, TPictureStatus::TooLarge,
         "more than 50000 elements"},
        {"nested at the bound", Nested(MaxSvgDepth), 64 * MiB, TPictureStatus::Ok, ""},
        {"nested past the bound", Nested(MaxSvgDepth + 1), 64 * MiB, TPictureStatus::TooLarge,
         "too large to show: an SVG with elements nested more than 100 deep"},
        {"8 inline 4000 x 4000 pictures", SvgWithInlinePictures(8, bigPng), 64 * MiB, TPictureStatus::TooLarge,
         "too large to show: an SVG whose picture and inline pictures take more than the 64 MiB of "
         "\"ImageMemoryLimit\" in conf.ini"},
        {"1 inline 4000 x 4000 picture", SvgWithInlinePictures(1, bigPng), 128 * MiB, TPictureStatus::Ok, ""},
        {"8 inline 1000 x 1000 pictures", SvgWithInlinePictures(8, png), 64 * MiB, TPictureStatus::Ok, ""},
        {"the same past a smaller limit", SvgWithInlinePictures(8, png), 16 * MiB, TPictureStatus::TooLarge,
         "inline pictures take more than the 16 MiB"},
        {"declaring 5000 x 5000", "<svg xmlns='http://www.w3.org/2000/svg' width='5000' height='5000'/>", 64 * MiB,
         TPictureStatus::TooLarge, "too large to show: 5000 x 5000 pixels (more than the 64 MiB"},
        // 300 KB of references to a 1000-character entity: 300 MB of text
        // once expanded.
        {"entities expanding past the bound", WithEntities("<!ENTITY a '" + QByteArray(1000, 'x') + "'>", "&a;", 100000),
         64 * MiB, TPictureStatus::TooLarge, "more than 16 MiB of text"},
        {"entities naming entities", WithEntities("<!ENTITY a 'xxxxxxxxxx'><!ENTITY b '&a;&a;&a;&a;&a;'>", "&b;", 20000),
         64 * MiB, TPictureStatus::TooLarge, "more than 16 MiB of text"},
        // The reader gives every <g> the default its document type
        // declares: a few KB would make megabytes of cleaned text.
        {"an attribute default for many groups", SvgWithAttributeDefault(64 * 1024, 300), 64 * MiB,
         TPictureStatus::TooLarge, "too large to show: an SVG whose document type declares attributes"},
        {"the same compressed", GzipOfRepeated("<!DOCTYPE svg [<!ATTLIST g class CDATA '" + QByteArray(MiB, 'A') +
                                                   "'>]><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>",
                                               "<g/>", 20, "</svg>"),
         64 * MiB, TPictureStatus::TooLarge, "declares attributes"},
        {"a declaration behind a parameter entity",
         "<!DOCTYPE svg [<!ENTITY % p '<!ATTLIST g class CDATA \"a\">'> %p;]><svg xmlns='http://www.w3.org/2000/svg' "
         "width='10' height='10'><g/></svg>",
         64 * MiB, TPictureStatus::TooLarge, "declares attributes"},
        // The reader looks at every declaration for every element.
        {"attributes declared for another element",
         "<!DOCTYPE svg [<!ATTLIST x class CDATA 'a'>]><svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
         "<g/></svg>",
         64 * MiB, TPictureStatus::TooLarge, "declares attributes"},
        // Each quote in an attribute is written as six bytes.
        {"quotes written six times as long",
         "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><g class='" + QByteArray(3 * MiB, '"') +
             "'/></svg>",
         64 * MiB, TPictureStatus::TooLarge, "more than 16 MiB of text"},
        // As drawing programs write namespaces.
        {"an entity for the namespace",
         "<!DOCTYPE svg [<!ENTITY ns_svg 'http://www.w3.org/2000/svg'>]><svg xmlns='&ns_svg;' width='10' height='10'>"
         "<rect width='10' height='10' fill='red'/></svg>",
         64 * MiB, TPictureStatus::Ok, ""},
    };
    // Every case is probed first. Only accepted ones are also drawn, so a refused drawing is never
    // handed to the renderer here.
    for (const auto& c : cases) {
        const TDecodedPicture probe = ProbePicture(c.Svg, c.Limit);
        EXPECT_EQ(probe.Status, c.Status) << c.Name;
        // indexOf of an empty fragment returns 0, so for the NotPicture case only the status is
        // really checked.
        if (c.Status != TPictureStatus::Ok) {
            EXPECT_NE(probe.Refusal.indexOf(QLatin1String(c.Refusal)), -1) << c.Name << ": " << probe.Refusal.toStdString();
            continue;
        }
        // An accepted drawing must carry no refusal text at all.
        EXPECT_TRUE(probe.Refusal.isEmpty()) << c.Name << ": " << probe.Refusal.toStdString();
        // Drawn within the bounds.
        const TDecodedPicture drawn = DecodePicture(c.Svg, QSize(), c.Limit);
        EXPECT_EQ(drawn.Image.size(), QSize(10, 10)) << c.Name;
    }

    // Nested deeper than the renderer's own stack could take: refused too,
    // not parsed by it.
    EXPECT_EQ(ProbePicture(Nested(100000), 64 * MiB).Status, TPictureStatus::TooLarge);
    // A picture inside an SVG the renderer draws.
    const TDecodedPicture red = DecodePicture(Nested(3), QSize(), 64 * MiB);
    ASSERT_EQ(red.Status, TPictureStatus::Ok);
    EXPECT_EQ(red.Image.pixelColor(5, 5), QColor(Qt::red));
}

// A picture counts at the bytes a pixel its decoder gives it (8 for 16 bits
// a channel), alone and inside an SVG.
TEST(SvgBounds, PicturesCountAtTheirDecodedDepth)
{
    // Counted at 8 bytes a pixel, 1500 x 1500 is 18,000,000 bytes (about 17.2 MiB) and 1400 x 1400
    // is 15,680,000 (about 15 MiB). 2000 x 2000 at 4 bytes is 16,000,000 (about 15.3 MiB), so only
    // the first is past 16 MiB.
    const struct {
        const char* Name;
        QByteArray Picture;
        qint64 Limit;
        TPictureStatus Status;
        const char* Refusal;
    } cases[] = {
        {"16 bits, 1500 x 1500 (17 MiB)", CompactPng16(1500), 16 * MiB, TPictureStatus::TooLarge,
         "too large to show: 1500 x 1500 pixels (more than the 16 MiB"},
        {"16 bits, 1400 x 1400 (15 MiB)", CompactPng16(1400), 16 * MiB, TPictureStatus::Ok, ""},
        {"8 bits, 2000 x 2000 (15 MiB)", CompactPng(2000, true), 16 * MiB, TPictureStatus::Ok, ""},
        // 14 pictures: 29 MiB at 4 bytes a pixel, the largest twice; 59 MiB
        // at 8.
        {"14 inline 16-bit 700 x 700 pictures", SvgWithInlinePictures(14, CompactPng16(700)), 32 * MiB,
         TPictureStatus::TooLarge, "inline pictures take more than the 32 MiB"},
        {"14 inline 8-bit 700 x 700 pictures", SvgWithInlinePictures(14, CompactPng(700, true)), 32 * MiB,
         TPictureStatus::Ok, ""},
    };
    // Unlike the previous test, the refusal fragment is checked for accepted cases too, where the
    // empty fragment always matches.
    for (const auto& c : cases) {
        const TDecodedPicture probe = ProbePicture(c.Picture, c.Limit);
        EXPECT_EQ(probe.Status, c.Status) << c.Name;
        EXPECT_NE(probe.Refusal.indexOf(QLatin1String(c.Refusal)), -1) << c.Name << ": " << probe.Refusal.toStdString();
    }
    const QByteArray one = SvgWithInlinePictures(1, CompactPng16(10));
    // One 10 x 10 16-bit picture counted twice at 8 bytes a pixel gives 2 * 10 * 10 * 8 = 1600.
    // The declared drawing size is not part of InlineBytes.
    EXPECT_EQ(CleanSvg(one, TSvgBudget{64 * MiB}).InlineBytes, 2 * 10 * 10 * 8);
}

// What the renderer is given stays within the text bound however the
// value is written, and an inline picture counts at least what it takes
// decoded: each family grown past its bound.
TEST(SvgBounds, WhatTheRendererGetsGrowsNoFurtherThanTheBounds)
{
    // Each family writes a value that expands once read: quote characters in an attribute, escaped
    // "<" in text, entity references, and attribute defaults from the document type.
    const auto quotes = [](qint64 n) {
        return "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><g class='" + QByteArray(n, '"') +
               "'/></svg>";
    };
    const auto lessThan = [](qint64 n) {
        return "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><text>" + QByteArray("&lt;").repeated(n) +
               "</text></svg>";
    };
    const auto namespaces = [](qint64 n) {
        return WithEntities("<!ENTITY ns 'http://www.w3.org/2000/svg'>", "&ns;", int(n));
    };
    const auto defaults = [](qint64 n) { return SvgWithAttributeDefault(n, 16); };
    const struct {
        const char* Name;
        std::function<QByteArray(qint64)> Make;
    } families[] = {{"quotes", quotes}, {"escaped text", lessThan}, {"entities", namespaces}, {"defaults", defaults}};
    for (const auto& family : families) {
        // n takes 1024, 8192, 65536, 524288 and 4194304; the next step, 32 MiB, ends the loop.
        for (qint64 n = 1024; n <= 8 * MiB; n *= 8) {
            const QByteArray svg = family.Make(n);
            // Only inputs within the text bound are checked: the claim is that cleaning never
            // makes an accepted input outgrow it.
            if (svg.size() > MaxSvgTextBytes)
                break;
            const TCleanSvg clean = CleanSvg(svg, TSvgBudget{64 * MiB});
            // Whatever the reader expands, the text the renderer receives must stay within
            // MaxSvgTextBytes.
            EXPECT_LE(clean.Text.size(), MaxSvgTextBytes) << family.Name << " " << n;
        }
    }
    // Three encodings of a 300 x 300 picture, including a 16-bit one, so the count must follow the
    // bytes a pixel Qt actually decodes to.
    for (const QByteArray& png : {CompactPng(300), CompactPng(300, true), CompactPng16(300)}) {
        const TCleanSvg clean = CleanSvg(SvgWithInlinePictures(1, png), TSvgBudget{64 * MiB});
        // fromData yields the decoded QImage, whose sizeInBytes reflects the format Qt chose for
        // it.
        const QImage decoded = QImage::fromData(png);
        // Counted twice: read, and converted once to be drawn.
        EXPECT_GE(clean.InlineBytes, 2 * decoded.sizeInBytes()) << decoded.format();
    }
}

// An inline picture written with a character reference is still one: the
// cleaning counts it, and judging the value is left to the worker.
TEST(SvgBounds, InlinePicturesBehindReferencesCount)
{
    QByteArray svg = SvgWithInlinePictures(5, CompactPng(4000));
    // Writing the "s" as the character reference &#115; hides the literal "base64," text while the
    // value the reader sees is unchanged.
    svg.replace("base64,", "ba&#115;e64,");
    ASSERT_FALSE(svg.contains("base64,"));
    // The drawing is small enough for the quick path by size, so only the hidden reference can
    // send it to the worker.
    ASSERT_LE(svg.size(), QuickSvgBytes);
    EXPECT_TRUE(PictureNeedsWorker(svg));
    // Five 4000 x 4000 pictures need well over 64 MiB once decoded, so the probe must still count
    // them.
    EXPECT_EQ(ProbePicture(svg, 64 * MiB).Status, TPictureStatus::TooLarge);
    // A plain small drawing with no inline picture stays off the worker.
    EXPECT_FALSE(PictureNeedsWorker(Nested(3)));
}

TEST(SvgBounds, RealDrawingsPass)
{
    // The SVG icons and pictures installed on this machine, if any.
    QStringList files;
    // The folders may be absent; a QDirIterator over a missing folder yields nothing.
    for (const char* folder : {"/usr/share/icons", "/usr/share/pixmaps", "/usr/share/wallpapers",
                               "/usr/share/desktop-base", "/usr/share/backgrounds"}) {
        QDirIterator it(QString::fromLatin1(folder), {QStringLiteral("*.svg"), QStringLiteral("*.svgz")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    if (files.isEmpty())
        GTEST_SKIP() << "no SVG drawings installed";
    // Sorted so that failures are reported in the same order on each run.
    std::sort(files.begin(), files.end());
    int drawn = 0;
    for (const QString& name : files) {
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A large limit, so that a failure here points at one of the structural bounds.
        const TDecodedPicture probe = ProbePicture(file.readAll(), 512 * MiB);
        // Only TooLarge fails the test; a file the probe cannot read as a picture is tolerated.
        EXPECT_NE(probe.Status, TPictureStatus::TooLarge) << name.toStdString() << ": " << probe.Refusal.toStdString();
        drawn += probe.Status == TPictureStatus::Ok;
    }
    EXPECT_GT(drawn, 0);
}

TEST(SvgCleaning, KeepsOnlyTheInlineFormTheRendererReads)
{
    // Only a lower-case "data:" scheme with a lower-case ";base64," PNG is kept, after surrounding
    // spaces are trimmed, along with a local "#r" reference. Other spellings, percent-encoded
    // data, SVG data, non-pictures, files and network addresses are dropped.
    const QByteArray png = PngBytes().toBase64();
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg'><rect width='4' height='4'/></svg>";
    const struct {
        QByteArray Value;
        bool Kept;
    } cases[] = {
        {"data:image/png;base64," + png, true},
        {"  data:image/png;base64," + png + " ", true},
        {"#r", true},
        {"DATA:image/png;base64," + png, false},
        {"Data:image/png;base64," + png, false},
        {"dAtA:image/png;base64," + png, false},
        {"DATA:/x;base64," + png, false},
        {"data:image/png;BASE64," + png, false},
        {"data:image/png," + QByteArray::fromBase64(png).toPercentEncoding(), false},
        {"data:image/svg+xml;base64," + svg.toBase64(), false},
        {"data:image/png;base64," + QByteArray("no picture").toBase64(), false},
        {"datafile.png", false},
        {"picture.png", false},
        {"/dev/zero", false},
        {"http://127.0.0.1:9/x.png", false},
    };
    // The same Kept expectation holds for every spelling of the attribute. This includes an
    // upper-case name and a second prefix bound to the xlink namespace.
    for (const char* attribute : {"xlink:href", "href", "XLINK:HREF", "other:href"}) {
        for (const auto& c : cases) {
            const QByteArray text = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/"
                                    "xlink' xmlns:other='http://www.w3.org/1999/xlink'><defs><rect id='r' width='4'"
                                    " height='4'/></defs><image width='4' height='4' " +
                                    QByteArray(attribute) + "='" + c.Value + "'/><use " + attribute + "='" + c.Value +
                                    "'/></svg>";
            const TCleanSvg clean = CleanSvg(text, TSvgBudget{64 * MiB});
            // Cleaning drops the referring elements and never the whole drawing.
            ASSERT_FALSE(clean.Text.isEmpty()) << c.Value.left(40).toStdString();
            EXPECT_EQ(clean.Text.contains("<image"), c.Kept) << attribute << " " << c.Value.left(40).toStdString();
            EXPECT_EQ(clean.Text.contains("<use"), c.Kept) << attribute << " " << c.Value.left(40).toStdString();
            // The first 20 characters of the trimmed value must be present exactly when the
            // reference is kept.
            EXPECT_EQ(clean.Text.contains(c.Value.trimmed().left(20)), c.Kept) << c.Value.left(40).toStdString();
        }
    }

    // Drawn from the working folder, an upper-case "DATA:" reference would
    // name a file there: a fifo that the renderer must not open. (A picture
    // whose base64 form holds no "/", to be a file name.)
    QByteArray inlinePng;
    for (int side = 1; inlinePng.isEmpty() || inlinePng.contains('/'); ++side)
        inlinePng = PngBytes(side, 1).toBase64();
    TTempDir dir;
    // The fifo's path equals the relative path that the upper-case reference would resolve to from
    // the working folder.
    TFifoWatch fifo(dir.File("DATA:;base64," + inlinePng.toStdString()));
    // Previous is initialised before the constructor body runs, so it records the old folder
    // before setCurrent changes it. The destructor then restores that folder when the test ends.
    struct TWorkingFolder {
        explicit TWorkingFolder(const std::string& folder) { QDir::setCurrent(QString::fromStdString(folder)); }
        ~TWorkingFolder() { QDir::setCurrent(Previous); }
        QString Previous = QDir::currentPath();
    } workingFolder(dir.File(""));
    for (const QByteArray scheme : {"DATA:", "Data:", "data:"}) {
        const QByteArray text =
            "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='8' height='8'>"
            "<image width='8' height='8' xlink:href='" + scheme + ";base64," + inlinePng + "'/>"
            "<rect width='4' height='4' fill='blue'/></svg>";
        // All three spellings still draw: a dropped reference removes the image, not the drawing.
        const TDecodedPicture picture = DecodePicture(text, QSize(), 64 * MiB);
        EXPECT_EQ(picture.Status, TPictureStatus::Ok) << scheme.constData();
        // The inline picture (green) drawn only from the lower-case form.
        EXPECT_EQ(picture.Image.pixelColor(6, 6).green() > 100, scheme == "data:") << scheme.constData();
    }
    // The fifo must never have been opened, for any scheme.
    EXPECT_FALSE(fifo.WasOpened());

    // What the cleaning counts: the declared picture (10 x 10) and the kept
    // inline pictures, 4 bytes a pixel, the largest twice.
    const QByteArray three = SvgWithInlinePictures(3, PngBytes(10, 20));
    // Three 10 x 20 pictures, the largest counted again, make four at 800 bytes each: 3200. With
    // the 400 bytes of the 10 x 10 drawing, the budget must reach 3600.
    const qint64 inlineBytes = 4 * 10 * 20 * 4;
    EXPECT_EQ(CleanSvg(three, TSvgBudget{64 * MiB}).InlineBytes, inlineBytes);
    // A budget of exactly 3600 passes, and one byte less crosses the inline-picture bound.
    EXPECT_EQ(CleanSvg(three, TSvgBudget{inlineBytes + 10 * 10 * 4}).Passed, TSvgBound::None);
    EXPECT_EQ(CleanSvg(three, TSvgBudget{inlineBytes + 10 * 10 * 4 - 1}).Passed, TSvgBound::InlinePictures);
    // The declared picture counted up to the size it is drawn at, when the
    // caller says so.
    EXPECT_EQ(CleanSvg(three, TSvgBudget{inlineBytes + 4, 1}).Passed, TSvgBound::None);
    EXPECT_EQ(CleanSvg(three, TSvgBudget{inlineBytes + 3, 1}).Passed, TSvgBound::InlinePictures);
}
