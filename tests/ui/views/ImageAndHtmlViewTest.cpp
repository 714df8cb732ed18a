/*
 * Tests the picture view and the HTML view against large, malformed and outward-pointing values:
 * zoom and fit limits, which formats load, what an accessibility reader is told, keeping a loaded
 * file's own bytes, refusing pictures whose declared size passes the memory limit, decoding at the
 * shown size or only the part in sight, and judging SVG on a worker thread. For HTML it checks
 * that no file a value names is opened, that inline pictures share one pixel budget, and that
 * large values show only a first part. Each test builds a TLinkedCursor holding one or more field
 * values, links a view with SetDataLink and reads the view's state back. SpinUntil runs the event
 * loop where the result arrives from another thread.
 */
#include "ui/common/FakeUserServices.h"
#include "FifoWatch.h"
#include "TestSupport.h"
#include "ui/views/ViewTestSupport.h"
#include "ui/viewparts/HostilePictures.h"

#include "core/UAppSettings.h"
#include "ui/views/UAlterImageDBViewForm.h"
#include "ui/viewparts/UHtmlBrowser.h"
#include "ui/views/UHtmlDBViewForm.h"
#include "ui/viewparts/UHtmlDocument.h"
#include "ui/viewparts/UImageBox.h"
#include "ui/viewparts/UInlineImageUrl.h"
#include "ui/viewparts/UPictureDecoder.h"
#include "ui/viewparts/USvgSanitizer.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
// Runs the event loop until done() or the time is up.
bool SpinUntil(const std::function<bool()>& done, int milliseconds = 5000)
{
    // done() is asked once more after the loop so a condition met at the deadline still counts;
    // each pass processes events for at most 10 ms, so the limit is overshot by about that much.
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

QByteArray Encoded(const char* format)
{
    // A 6 by 5 picture of one colour, encoded in memory; the failure names the format and the
    // writer's error so a missing encoder shows plainly.
    QImage image(6, 5, QImage::Format_ARGB32);
    image.fill(QColor(200, 20, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << " " << writer.errorString().toStdString();
    return bytes;
}
}

TEST(ImageView, ZoomFitAndLimits)
{
    TLinkedCursor data(ftBlob, {PngBytes(40, 20)});
    TAlterImageDBViewForm view;
    view.resize(300, 200);
    view.SetDataLink(&data.Link);
    TImageBox* box = view.ImageBox();
    EXPECT_FALSE(box->FitToWindow());
    // A freshly linked picture shows at 100 percent with no fit mode set.
    EXPECT_EQ(box->Scale(), 100);
    view.ZoomIn();
    view.ZoomIn();
    // Two ZoomIn steps take the scale from 100 to 300.
    EXPECT_EQ(box->Scale(), 300);
    view.NormalSize();
    EXPECT_EQ(box->Scale(), 100);
    EXPECT_FALSE(box->FitToWindow() || box->FitWidth() || box->FitHeight());
    view.ZoomOut();
    // One ZoomOut from 100 already reaches MinImageScale, and a further one stays there.
    EXPECT_EQ(box->Scale(), MinImageScale);
    view.ZoomOut();
    EXPECT_EQ(box->Scale(), MinImageScale);
    // Forty steps are more than enough to reach the top, where the scale stays at MaxImageScale.
    for (int i = 0; i < 40; ++i)
        view.ZoomIn();
    EXPECT_EQ(box->Scale(), MaxImageScale);
    view.FitWidth();
    EXPECT_TRUE(box->FitWidth());
    // Fitting the width of a 40 pixel picture scales by viewport width over 40, in percent,
    // rounded: a viewport 280 wide gives 700.
    EXPECT_EQ(box->Scale(), static_cast<int>(std::lround(100.0 * box->viewport()->width() / 40)));
    view.FitHeight();
    // The fit modes exclude each other: fitting the height turns off fitting the width.
    EXPECT_TRUE(box->FitHeight());
    EXPECT_FALSE(box->FitWidth());
    EXPECT_EQ(box->Scale(), static_cast<int>(std::lround(100.0 * box->viewport()->height() / 20)));

    EXPECT_EQ(ClampImageScale(-50), MinImageScale);
    EXPECT_EQ(ClampImageScale(250), 250);
    // 400 by 100 into 200 by 200 is bound by the width, 200 / 400 = 50 percent; 40 by 10 fits at
    // the smaller of 500 and 2000, so 500; passing true caps that at 100; an empty picture size
    // gives 100.
    EXPECT_DOUBLE_EQ(FitImageScale(QSize(400, 100), QSize(200, 200), TImageFit::Window, false), 50.0);
    EXPECT_DOUBLE_EQ(FitImageScale(QSize(40, 10), QSize(200, 200), TImageFit::Window, false), 500.0);
    EXPECT_DOUBLE_EQ(FitImageScale(QSize(40, 10), QSize(200, 200), TImageFit::Window, true), 100.0);
    EXPECT_DOUBLE_EQ(FitImageScale(QSize(), QSize(200, 200), TImageFit::Width, false), 100.0);
}

TEST(ImageView, FormatsAndNoPicture)
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    // An absent reader plugin counts as a failure for that format, and the loop goes on with the
    // others.
    for (const char* format : {"png", "jpg", "bmp", "gif", "tiff", "webp"}) {
        if (!readable.contains(format)) {
            ADD_FAILURE() << "no image reader for " << format << " (image-format plugins missing)";
            continue;
        }
        // Qt has no GIF writer, so GIF uses fixed bytes instead of Encoded.
        const QByteArray bytes = std::string(format) == "gif" ? QByteArray::fromBase64(
            "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==") : Encoded(format);
        TLinkedCursor data(ftBlob, {bytes});
        TAlterImageDBViewForm view;
        view.SetDataLink(&data.Link);
        EXPECT_TRUE(view.IsImageLoaded()) << format;
        // The view keeps the field's bytes as they are, not a re-encoded copy.
        EXPECT_EQ(view.ImageBytes(), bytes) << format;
    }
    EXPECT_TRUE(readable.contains("svg")) << "SVG image plugin missing";
    TLinkedCursor svg(ftBlob, {QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'>"
                                          "<rect width='8' height='4' fill='blue'/></svg>")});
    TAlterImageDBViewForm svgView;
    svgView.SetDataLink(&svg.Link);
    EXPECT_TRUE(svgView.IsImageLoaded());

    // Text, an empty value and a thousand zero bytes: none is a picture, so nothing loads and the
    // box's image stays null.
    for (const QByteArray& bytes : {QByteArray("no picture at all"), QByteArray(), QByteArray(1000, '\0')}) {
        TLinkedCursor data(ftBlob, {bytes});
        TAlterImageDBViewForm view;
        view.SetDataLink(&data.Link);
        EXPECT_FALSE(view.IsImageLoaded());
        EXPECT_TRUE(view.ImageBox()->Image().isNull());
    }
}

// A reader is told a picture's format and size with the picture area;
// a value that is no picture has its spoken note instead.
TEST(ImageView, TellsAReaderThePicturesFormatAndSize)
{
    const struct {
        QByteArray Bytes;
        const char* Said;
    } cases[] = {
        {PngBytes(40, 20), "PNG picture, 40 by 20 pixels"},
        {QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw=="),
         "GIF picture, 1 by 1 pixels"},
        {QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'/>"), "SVG picture, 8 by 4 pixels"},
        {QByteArray("no picture at all"), ""},
    };
    // One view for all: each value replaces what was told of the last.
    std::vector<std::unique_ptr<TLinkedCursor>> values;
    TAlterImageDBViewForm view;
    for (const auto& c : cases) {
        // Each cursor lives until the test ends, so the link the view had before the next
        // SetDataLink still exists; unique_ptr keeps each Link's address fixed while the vector
        // grows.
        values.push_back(std::make_unique<TLinkedCursor>(ftBlob, std::vector<TMemoryRecordCursor::TValue>{c.Bytes}));
        view.SetDataLink(&values.back()->Link);
        // The first 20 bytes of the value label a failing case.
        EXPECT_EQ(view.ImageBox()->accessibleDescription().toStdString(), c.Said) << c.Bytes.left(20).toStdString();
    }
}

TEST(ImageView, KeepsTheOriginalBytes)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    // The field starts with a PNG and the file holds a JPEG, so equal bytes after posting can only
    // come from the file.
    const QByteArray original = Encoded("jpg");
    const std::string jpgFile = dir.File("photo.jpeg");
    WriteWholeFile(jpgFile, original.toStdString());
    TLinkedCursor data(ftBlob, {PngBytes()});
    TAlterImageDBViewForm view;
    view.SetDataLink(&data.Link);

    // Loading shows the picture; the field changes only when the view posts,
    // and then holds the file's bytes, not a re-encoded copy.
    services.Files = {jpgFile};
    view.LoadFromFile();
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
    EXPECT_TRUE(view.IsModified());
    view.PostIfModified();
    EXPECT_EQ(data.Cursor.GetValue(1), original);

    // Saving under the same format writes the bytes; another extension encodes.
    services.Files = {dir.File("copy.jpg"), dir.File("copy.png")};
    // Each SaveToFile takes the next queued name: copy.jpg first, then copy.png.
    view.SaveToFile();
    view.SaveToFile();
    EXPECT_EQ(ReadWholeFile(dir.File("copy.jpg")), original.toStdString());
    // The other format is encoded on the picture thread, not while the
    // command runs; the file follows.
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("copy.png"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return services.Messages.back() == "File " + dir.File("copy.png") + " saved."; },
                                10000));
    const std::string png = ReadWholeFile(dir.File("copy.png"));
    // A PNG file begins with byte 0x89 and the letters PNG, so the second save encoded the picture
    // instead of copying the JPEG bytes.
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    EXPECT_EQ(services.Messages.back(), "File " + dir.File("copy.png") + " saved.");

    // A file that holds no picture changes nothing.
    const std::string text = dir.File("text.png");
    WriteWholeFile(text, "hello");
    services.Files = {text};
    // The extension alone does not make a picture: the text file is refused with an exception.
    EXPECT_THROW(view.LoadFromFile(), std::runtime_error);
    EXPECT_EQ(view.ImageBytes(), original);
}

namespace {
QByteArray EncodedPicture(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The third argument is the encoder's quality; 30 keeps the JPEG bytes small.
    EXPECT_TRUE(image.save(&buffer, format, 30));
    return bytes;
}
}

TEST(ImageView, PicturesTooLargeAreRefusedUnread)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    // Under 200 bytes yet declaring 60000 by 60000 pixels: the view must refuse it from the
    // declared size without decoding.
    const QByteArray bomb = PngBomb(60000, 60000);
    ASSERT_LT(bomb.size(), 200);

    // A field value: the Image tab says why it shows nothing.
    TLinkedCursor data(ftBlob, {bomb});
    TAlterImageDBViewForm view;
    view.SetDataLink(&data.Link);
    EXPECT_FALSE(view.IsImageLoaded());
    EXPECT_TRUE(view.ImageBox()->Image().isNull());
    EXPECT_NE(view.Note().indexOf(QStringLiteral("too large to show: 60000 x 60000 pixels")), -1)
        << view.Note().toStdString();

    // A file: the message gives the size; a file that is no picture keeps
    // its own message; neither changes the field.
    const std::string bombFile = dir.File("bomb.png");
    const std::string textFile = dir.File("text.png");
    WriteWholeFile(bombFile, bomb.toStdString());
    WriteWholeFile(textFile, "hello");
    TLinkedCursor picture(ftBlob, {PngBytes()});
    // A small picture is loaded first, so each refused file can be seen to leave it in place.
    view.SetDataLink(&picture.Link);
    const struct {
        std::string File;
        std::string Message;
    } cases[] = {
        {bombFile, "File " + bombFile + " holds a picture too large to show: 60000 x 60000 pixels"},
        {textFile, "File " + textFile + " holds no picture that can be read."},
    };
    for (const auto& c : cases) {
        services.Files = {c.File};
        try {
            view.LoadFromFile();
            ADD_FAILURE() << c.File << " was taken";
        } catch (const std::runtime_error& error) {
            // Only the start is compared, so the message may go on with further detail.
            EXPECT_EQ(std::string(error.what()).substr(0, c.Message.size()), c.Message);
        }
        EXPECT_EQ(view.ImageBytes(), PngBytes());
        EXPECT_FALSE(view.IsModified());
    }

    // The limit comes from conf.ini and is also the image readers' own.
    WriteAppSetting(AppSettingImageMemoryLimit, "");
    // An empty setting falls back to DefaultImageMemoryLimitMiB, given here in bytes, while
    // QImageReader's allocation limit is counted in MiB.
    EXPECT_EQ(ReadPictureMemoryLimit(), qint64(DefaultImageMemoryLimitMiB) * 1024 * 1024);
    EXPECT_EQ(QImageReader::allocationLimit(), DefaultImageMemoryLimitMiB);
    WriteAppSetting(AppSettingImageMemoryLimit, "1");
    // 600 by 600 pixels take 1,440,000 bytes at 4 bytes a pixel, more than the 1,048,576 of 1 MiB,
    // so even this small picture is refused with the limit named.
    EXPECT_EQ(ReadPictureMemoryLimit(), 1024 * 1024);
    TLinkedCursor small(ftBlob, {PngBytes(600, 600)});
    view.SetDataLink(&small.Link);
    EXPECT_NE(view.Note().indexOf(QStringLiteral("600 x 600 pixels (more than the 1 MiB")), -1);
    // Clearing the setting and reading it again puts the default limit back, in the readers too,
    // for later tests; the returned value is not needed.
    WriteAppSetting(AppSettingImageMemoryLimit, "");
    ReadPictureMemoryLimit();
}

TEST(ImageView, DecodesAtTheSizeShown)
{
    // A picture decodes to the size asked for, keeping its aspect; the
    // limit counts the full size.
    const QByteArray jpeg = EncodedPicture(QImage(2000, 1000, QImage::Format_RGB32), "jpg");
    // The JPEG is 2000 by 1000. No target decodes it whole; 200 by 200 gives 200 by 100, keeping
    // 2:1; a larger target does not enlarge; a limit of 7999999 refuses it, since 2000 x 1000 x 4
    // bytes is 8000000, small target or not.
    const struct {
        QSize Target;
        qint64 Limit;
        TPictureStatus Status;
        QSize Decoded;
    } cases[] = {
        {QSize(), 8000000, TPictureStatus::Ok, QSize(2000, 1000)},
        {QSize(200, 200), 8000000, TPictureStatus::Ok, QSize(200, 100)},
        {QSize(4000, 4000), 8000000, TPictureStatus::Ok, QSize(2000, 1000)},
        {QSize(200, 200), 7999999, TPictureStatus::TooLarge, QSize(0, 0)},
    };
    for (const auto& c : cases) {
        const TDecodedPicture picture = DecodePicture(jpeg, c.Target, c.Limit);
        EXPECT_EQ(picture.Status, c.Status) << c.Target.width();
        // FullSize is the picture's own size in every case, refused or not.
        EXPECT_EQ(picture.FullSize, QSize(2000, 1000));
        EXPECT_EQ(picture.Image.size(), c.Decoded) << c.Target.width();
    }
    EXPECT_EQ(DecodePicture(QByteArray("not a picture"), QSize(), 8000000).Status, TPictureStatus::NotPicture);

    // 64 megapixels: held at most at the box's cap, and at the window's
    // size once it is fitted; zooming decodes again.
    QImage big(8000, 8000, QImage::Format_Grayscale8);
    big.fill(90);
    TLinkedCursor data(ftBlob, {EncodedPicture(big, "jpg")});
    // Freeing the 64 megapixel source here keeps the test's own memory low while the view decodes.
    big = QImage();
    TAlterImageDBViewForm view;
    view.resize(400, 300);
    view.SetDataLink(&data.Link);
    TImageBox* box = view.ImageBox();
    ASSERT_TRUE(view.IsImageLoaded());
    EXPECT_EQ(box->FullSize(), QSize(8000, 8000));
    EXPECT_LE(qint64(box->Image().width()) * box->Image().height(), TImageBox::MaxShownPixels);
    // (A picture this large decodes on a worker thread.)
    ASSERT_TRUE(SpinUntil([&] { return !box->IsPending(); }));
    view.FitWidth();
    // FlushDecode asks for the decode at once; SpinUntil then waits for the result to arrive.
    box->FlushDecode();
    SpinUntil([&] { return box->Image().size() == box->NeededSize(); });
    EXPECT_EQ(box->Image().width(), box->viewport()->width());
    EXPECT_EQ(box->Image().size(), box->NeededSize());
    view.ZoomOut();  // from the fitted scale to the smallest
    box->FlushDecode();
    // Scales are in percent, so 800 by 800 from 8000 by 8000 means the smallest scale is 10
    // percent.
    SpinUntil([&] { return box->Image().size() == QSize(800, 800); });
    EXPECT_EQ(box->Image().size(), QSize(800, 800));
}

namespace {
// A 3000 x 3000 picture (more than the box decodes whole) in four
// quadrants: red, green / blue, black.
QByteArray QuadrantsJpeg()
{
    QImage image(3000, 3000, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 1500, 1500, Qt::red);
    painter.fillRect(1500, 0, 1500, 1500, Qt::green);
    painter.fillRect(0, 1500, 1500, 1500, Qt::blue);
    painter.fillRect(1500, 1500, 1500, 1500, Qt::black);
    painter.end();
    return EncodedPicture(image, "jpg");
}

// JPEG shifts colours a little, so a pixel matches a colour when each channel is within 40.
bool Near(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 40 && std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}
}

TEST(ImageView, DecodesAPartOfAPicture)
{
    const QByteArray jpeg = QuadrantsJpeg();
    // Regions are in full-picture pixels. The whole at 300 by 300 runs red to black; a strip
    // across x 1500 runs red to green; a region past the corner is cut to the 100 by 50 inside;
    // the left column from y 1000 to 2000 runs red to blue, scaled to 100 by 100.
    const struct {
        QRect Region;
        QSize Target;
        QRect Decoded;
        QSize Size;
        QColor First, Last;
    } cases[] = {
        {QRect(), QSize(300, 300), QRect(0, 0, 3000, 3000), QSize(300, 300), Qt::red, Qt::black},
        {QRect(1400, 100, 200, 100), QSize(), QRect(1400, 100, 200, 100), QSize(200, 100), Qt::red, Qt::green},
        {QRect(2900, 2950, 400, 400), QSize(), QRect(2900, 2950, 100, 50), QSize(100, 50), Qt::black, Qt::black},
        {QRect(0, 1000, 1000, 1000), QSize(100, 100), QRect(0, 1000, 1000, 1000), QSize(100, 100), Qt::red, Qt::blue},
    };
    for (const auto& c : cases) {
        // 3000 x 3000 x 4 bytes is 36000000, well under this limit, so only the region and target
        // shape the result.
        const TDecodedPicture picture = DecodePicture(jpeg, c.Target, 100000000, c.Region);
        ASSERT_EQ(picture.Status, TPictureStatus::Ok);
        EXPECT_EQ(picture.Region, c.Decoded) << c.Region.x();
        EXPECT_EQ(picture.Image.size(), c.Size) << c.Region.x();
        EXPECT_TRUE(Near(picture.Image.pixel(0, 0), c.First)) << c.Region.x();
        EXPECT_TRUE(Near(picture.Image.pixel(picture.Image.width() - 1, picture.Image.height() - 1), c.Last))
            << c.Region.x();
    }
}

TEST(ImageView, LargePictureDecodesThePartInSightOncePerShowing)
{
    TLinkedCursor data(ftBlob, {QuadrantsJpeg()});
    TAlterImageDBViewForm view;
    view.resize(400, 300);
    TImageBox* box = view.ImageBox();
    int decodes = 0;
    // Counts every decode the box asks for through DecodeWanted.
    QObject::connect(box, &TImageBox::DecodeWanted, [&] { ++decodes; });

    // Loaded while out of sight: nothing is decoded until the box has its
    // size, then once, only the part in sight at full size.
    view.SetDataLink(&data.Link);
    EXPECT_TRUE(view.IsImageLoaded());
    EXPECT_TRUE(box->IsPending());
    EXPECT_EQ(decodes, 0);
    view.show();
    ASSERT_TRUE(SpinUntil([&] { return !box->IsPending(); }));
    // Spinning 300 ms more catches any late second request before the count is checked.
    SpinUntil([] { return false; }, 300);
    EXPECT_EQ(decodes, 1);
    const QSize area = box->viewport()->size();
    // At 100 percent the part in sight is the viewport's size from the picture's top left, which
    // lies in the red quadrant.
    EXPECT_EQ(box->ImageRegion(), QRect(QPoint(0, 0), area));
    EXPECT_EQ(box->Image().size(), area);
    EXPECT_TRUE(Near(box->Image().pixel(0, 0), Qt::red));

    // Scrolled to the far corner: that part.
    box->horizontalScrollBar()->setValue(box->horizontalScrollBar()->maximum());
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    // bottomRight of a QRect is inclusive, so 2999, 2999 is the picture's last pixel.
    ASSERT_TRUE(SpinUntil([&] { return box->ImageRegion().bottomRight() == QPoint(2999, 2999); }));
    EXPECT_EQ(box->Image().size(), area);
    EXPECT_TRUE(Near(box->Image().pixel(area.width() - 1, area.height() - 1), Qt::black));

    // Fitted to the window: the whole picture at the box's size, again when
    // the box grows.
    view.ResetFit();
    ASSERT_TRUE(SpinUntil([&] { return box->ImageRegion() == QRect(0, 0, 3000, 3000); }));
    const int side = std::min(box->viewport()->width(), box->viewport()->height());
    EXPECT_EQ(box->Image().size(), QSize(side, side));
    view.resize(600, 500);
    ASSERT_TRUE(SpinUntil([&] { return box->Image().width() > side; }));
    EXPECT_EQ(box->Image().width(), std::min(box->viewport()->width(), box->viewport()->height()));

    // Shown again (another record, or back on the tab): asked for at once
    // at the box's size, once, and decoded on a worker thread while the
    // window goes on.
    view.ClearView();
    decodes = 0;
    view.SetDataLink(&data.Link);
    EXPECT_EQ(decodes, 1);
    EXPECT_TRUE(box->IsPending());
    ASSERT_TRUE(SpinUntil([&] { return !box->IsPending(); }));
    SpinUntil([] { return false; }, 300);
    EXPECT_EQ(decodes, 1);
    // The decoded region covers what the box needs and is held at scale one to one with it, and
    // still fits within the box.
    EXPECT_TRUE(box->ImageRegion().contains(box->NeededRegion()));
    EXPECT_EQ(box->Image().size(), box->ImageRegion().size());
    EXPECT_LE(box->Image().width(), box->width());
    EXPECT_LE(box->Image().height(), box->height());
}

TEST(ImageView, SvgIsJudgedOffTheWindowsThread)
{
    constexpr qint64 MiB = 1024 * 1024;
    // A limit of 64 MiB makes the note of the inline-picture case name that figure.
    WriteAppSetting(AppSettingImageMemoryLimit, "64");
    const QByteArray drawing = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                               "<rect width='40' height='20' fill='blue'/></svg>";
    // Three SVGs refused with their reason in the note, and two drawings, one gzipped, that draw.
    const struct {
        const char* Name;
        QByteArray Value;
        const char* Note;  // empty: drawn
    } cases[] = {
        {"64 KB unpacking to 63 MiB", EmptyGroupsSvgz(63 * MiB),
         "The picture is too large to show: an SVG of more than 50000 elements; the Hex view shows its bytes."},
        {"8 inline 4000 x 4000 pictures", SvgWithInlinePictures(8, CompactPng(4000)),
         "The picture is too large to show: an SVG whose picture and inline pictures take more than the 64 MiB of "
         "\"ImageMemoryLimit\" in conf.ini; the Hex view shows its bytes."},
        {"16 KB whose attribute default makes 16 MB", SvgWithAttributeDefault(8000, 2000),
         "The picture is too large to show: an SVG whose document type declares attributes; the Hex view shows its "
         "bytes."},
        {"compressed drawing", GzipOfRepeated(drawing, " ", 1, ""), ""},
        {"small drawing", drawing, ""},
    };
    for (const auto& c : cases) {
        TLinkedCursor data(ftBlob, {c.Value});
        TAlterImageDBViewForm view;
        view.resize(300, 200);
        view.show();
        view.SetDataLink(&data.Link);
        TImageBox* box = view.ImageBox();
        // A value that takes long to judge is judged on the worker: the box
        // waits, and the window goes on meanwhile.
        if (PictureNeedsWorker(c.Value)) {
            EXPECT_TRUE(box->IsPending()) << c.Name;
            EXPECT_FALSE(view.IsImageLoaded()) << c.Name;
            EXPECT_TRUE(view.Note().isEmpty()) << c.Name;
        }
        ASSERT_TRUE(SpinUntil([&] { return !box->IsPending(); })) << c.Name;
        EXPECT_EQ(view.Note(), QLatin1String(c.Note)) << c.Name;
        // *c.Note is false for an empty note, so the drawn cases are exactly those without one.
        EXPECT_EQ(view.IsImageLoaded(), !*c.Note) << c.Name;
        if (!*c.Note) {
            EXPECT_EQ(box->Image().size(), QSize(40, 20)) << c.Name;
            EXPECT_EQ(box->Image().pixelColor(5, 5), QColor(Qt::blue)) << c.Name;
        }
    }
    // The default limit is put back for later tests.
    WriteAppSetting(AppSettingImageMemoryLimit, "");
}

// A small drawing shown while two compressed ones wait for the picture
// thread gets drawn once the thread is free (it waited without end before).
TEST(ImageView, AQuickValueAfterSlowOnesIsDrawn)
{
    const QByteArray drawing = "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                               "<rect width='40' height='20' fill='blue'/></svg>";
    const QByteArray compressed = GzipOfRepeated(drawing, " ", 1, "");
    // The gzipped drawing needs the worker and the plain one does not; the first two links queue
    // slow work, the third is quick.
    ASSERT_TRUE(PictureNeedsWorker(compressed));
    ASSERT_FALSE(PictureNeedsWorker(drawing));
    TLinkedCursor first(ftBlob, {compressed});
    TLinkedCursor second(ftBlob, {compressed});
    TLinkedCursor third(ftBlob, {drawing});
    TAlterImageDBViewForm view;
    view.resize(300, 200);
    view.show();
    for (TLinkedCursor* data : {&first, &second, &third})
        view.SetDataLink(&data->Link);
    TImageBox* box = view.ImageBox();
    ASSERT_TRUE(SpinUntil([&] { return !box->IsPending(); }));
    // What shows at the end is the last value linked, the plain drawing.
    EXPECT_EQ(box->Image().size(), QSize(40, 20));
    EXPECT_EQ(box->Image().pixelColor(5, 5), QColor(Qt::blue));
}

TEST(ImageView, SvgFileJudgedOffTheWindowsThread)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
    const std::string bombFile = dir.File("bomb.svgz");
    const std::string drawingFile = dir.File("drawing.svgz");
    // A gzipped 30 by 10 drawing, a size distinct from the 40 by 20 PNG already shown.
    const QByteArray drawing = GzipOfRepeated("<svg xmlns='http://www.w3.org/2000/svg' width='30' height='10'>",
                                              "<rect width='30' height='10' fill='blue'/>", 1, "</svg>");
    WriteWholeFile(bombFile, EmptyGroupsSvgz(63 * 1024 * 1024).toStdString());
    WriteWholeFile(drawingFile, drawing.toStdString());
    TLinkedCursor data(ftBlob, {PngBytes(40, 20)});
    TAlterImageDBViewForm view;
    view.resize(300, 200);
    view.show();
    view.SetDataLink(&data.Link);
    TImageBox* box = view.ImageBox();
    ASSERT_TRUE(SpinUntil([&] { return !box->IsPending(); }));

    // Refused once judged: the message, and the picture shown before.
    services.Files = {bombFile};
    view.LoadFromFile();
    // The file is judged on the worker: LoadFromFile returns with the box pending and the view
    // unmodified.
    EXPECT_TRUE(box->IsPending());
    EXPECT_FALSE(view.IsModified());
    ASSERT_TRUE(SpinUntil([&] { return !services.Messages.empty() && !box->IsPending(); }));
    EXPECT_EQ(services.Messages.back(),
              "File " + bombFile + " holds a picture too large to show: an SVG of more than 50000 elements.");
    // The verdict comes after LoadFromFile has returned, so it reaches the user as an error
    // message, not an exception, and the PNG stays.
    EXPECT_EQ(services.MessageKinds.back(), TMsgKind::Error);
    EXPECT_EQ(box->Image().size(), QSize(40, 20));
    EXPECT_EQ(view.ImageBytes(), PngBytes(40, 20));
    EXPECT_FALSE(view.IsModified());

    // Taken once judged: the file's bytes go to the field.
    services.Files = {drawingFile};
    view.LoadFromFile();
    // The view is marked modified only once the worker has taken the file.
    EXPECT_FALSE(view.IsModified());
    ASSERT_TRUE(SpinUntil([&] { return view.IsModified() && !box->IsPending(); }));
    EXPECT_EQ(box->Image().size(), QSize(30, 10));
    view.PostIfModified();
    // The field gets the file's gzipped bytes, not the decoded drawing.
    EXPECT_EQ(data.Cursor.GetValue(1), drawing);
}

namespace {
// Sees every opening of a file in a folder.
class TOpenWatch {
public:
    // A non-blocking inotify instance watching the folder for IN_OPEN, which reports each opening
    // of a file inside it.
    explicit TOpenWatch(const std::string& folder)
        : Fd(inotify_init1(IN_NONBLOCK)), Watch(inotify_add_watch(Fd, folder.c_str(), IN_OPEN))
    {
        EXPECT_GE(Watch, 0);
    }
    ~TOpenWatch() { close(Fd); }
    // Openings since the last call.
    int Openings()
    {
        int count = 0;
        // Aligned for inotify_event because events are read in place from the buffer.
        alignas(inotify_event) char buffer[4096];
        ssize_t length;
        // Non-blocking, so read returns -1 once no events are left and the loop ends; each event
        // takes its header plus len bytes of name.
        while ((length = read(Fd, buffer, sizeof buffer)) > 0)
            for (char* p = buffer; p < buffer + length; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                ++count;
        return count;
    }

private:
    int Fd;
    int Watch;
};

}

TEST(HtmlView, OpensNothingAValueNames)
{
    TTempDir dir;
    TTempDir fifoDir;
    // An empty name gives the folder's own path, the one watched for openings.
    const std::string folder = dir.File("");
    const QString picture = QString::fromStdString(dir.File("picture.png"));
    const QString style = QString::fromStdString(dir.File("style.css"));
    const QString fifo = QString::fromStdString(fifoDir.File("fifo"));
    WriteWholeFile(dir.File("picture.png"), PngBytes(7, 5).toStdString());
    WriteWholeFile(dir.File("style.css"), "p { color: #ff0000 }");
    // Reports whether anyone opened the FIFO, which lies in its own folder apart from the watched
    // one.
    TFifoWatch fifoWatch(fifo.toStdString());
    // Relative names resolve against the working folder: the test's own.
    struct TWorkingFolder {
        // Previous gets its value from its initializer before this body changes the folder, so the
        // destructor returns to the folder that was current before.
        explicit TWorkingFolder(const std::string& folder) { QDir::setCurrent(QString::fromStdString(folder)); }
        ~TWorkingFolder() { QDir::setCurrent(Previous); }
        QString Previous = QDir::currentPath();
    } workingFolder(folder);

    // An SVG naming an outside picture and the FIFO, used inline in HTML and on its own below.
    const QByteArray svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'"
                           " width='20' height='10'><image x='0' y='0' width='10' height='10' xlink:href='" +
                           picture.toUtf8() + "'/><image x='10' width='10' height='10' href='" + fifo.toUtf8() +
                           "'/></svg>";
    // Each case names a file another way: FIFO, file URL, absolute and relative path, table
    // background, linked and imported style sheet, SVG image and device; Picture is empty where no
    // image resource is looked up.
    const struct {
        const char* Name;
        QString Html;
        QString Picture;  // the picture it names, shown as the placeholder
    } cases[] = {
        {"fifo", "<img src='" + fifo + "'>", fifo},
        {"file URL", "<img src='file://" + picture + "'>", "file://" + picture},
        {"absolute", "<img src='" + picture + "'>", picture},
        {"relative", "<img src='picture.png'>", "picture.png"},
        {"background", "<table background='" + picture + "'><tr><td>x</td></tr></table>", QString()},
        {"link", "<html><head><link rel='stylesheet' href='" + style + "'></head><p>x</p></html>", QString()},
        {"import", "<html><head><style>@import url(" + style + ");</style></head><p>x</p></html>", QString()},
        {"svg image", "<img src='" + DataUrl("image/svg+xml", svg) + "'>", QString()},
        {"device", "<img src='/dev/zero'><img src='file:///dev/zero'>", "/dev/zero"},
    };
    THtmlDBViewForm view;
    view.resize(400, 300);
    TOpenWatch openings(folder);
    for (const auto& c : cases) {
        TLinkedCursor data(ftMemo, {c.Html.toUtf8()});
        view.SetDataLink(&data.Link);
        // Grabbing paints the panel, which lays out the document and makes it ask for the
        // resources it names.
        view.HtmlPanel()->grab();
        EXPECT_EQ(openings.Openings(), 0) << c.Name;
        EXPECT_FALSE(fifoWatch.WasOpened()) << c.Name;
        if (!c.Picture.isEmpty()) {
            const QVariant shown = view.HtmlPanel()->document()->resource(QTextDocument::ImageResource, QUrl(c.Picture));
            EXPECT_EQ(qvariant_cast<QImage>(shown), THtmlDocument::Placeholder()) << c.Name;
        }
        // At least one refusal is counted where a picture is named; the other cases only need no
        // opening.
        EXPECT_GE(view.HtmlPanel()->RefusedCount(), c.Picture.isEmpty() ? 0 : 1) << c.Name;
        view.ClearView();
    }
    // The style sheet was not applied either.
    TLinkedCursor styled(ftMemo, {cases[5].Html.toUtf8()});
    view.SetDataLink(&styled.Link);
    const QImage shot = view.HtmlPanel()->viewport()->grab().toImage();
    bool red = false;
    // Searches the shot for any strongly red pixel, which the style sheet would have produced.
    for (int y = 0; y < shot.height() && !red; ++y)
        for (int x = 0; x < shot.width() && !red; ++x)
            red = shot.pixelColor(x, y).red() > 200 && shot.pixelColor(x, y).green() < 60;
    EXPECT_FALSE(red);

    // The SVG renders, without the pictures it names outside itself.
    const TDecodedPicture rendered = DecodePicture(svg, QSize(), 1 << 20);
    ASSERT_EQ(rendered.Status, TPictureStatus::Ok);
    EXPECT_EQ(rendered.Image.size(), QSize(20, 10));
    // The outside picture would cover x 0 to 10, so a fully transparent pixel at 5, 5 shows it was
    // left out.
    EXPECT_EQ(rendered.Image.pixelColor(5, 5).alpha(), 0);
    TLinkedCursor svgData(ftBlob, {svg});
    TAlterImageDBViewForm imageView;
    imageView.SetDataLink(&svgData.Link);
    EXPECT_TRUE(imageView.IsImageLoaded());
    EXPECT_EQ(openings.Openings(), 0);
    EXPECT_FALSE(fifoWatch.WasOpened());

    // References inside the document and inline pictures stay.
    const QByteArray inner = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                             "<defs><rect id='r' width='4' height='4'/></defs><use xlink:href='#r'/>"
                             "<image xlink:href='" + DataUrl("image/png", PngBytes()).toUtf8() + "'/>"
                             "<image xlink:href='" + DataUrl("image/svg+xml", svg).toUtf8() + "'/>"
                             "<a href='http://127.0.0.1:9/'>x</a></svg>";
    const QByteArray safe = CleanSvg(inner, TSvgBudget{1 << 22}).Text;
    EXPECT_TRUE(safe.contains("xlink:href=\"#r\""));
    EXPECT_TRUE(safe.contains(DataUrl("image/png", PngBytes()).toUtf8()));
    // The nested SVG data URL and the outside address are removed.
    EXPECT_FALSE(safe.contains("image/svg+xml"));
    EXPECT_FALSE(safe.contains("127.0.0.1"));
    // Text that is no well-formed XML gives empty text.
    EXPECT_TRUE(CleanSvg("<svg><unclosed></svg>", TSvgBudget{1 << 22}).Text.isEmpty());
}

TEST(HtmlView, InlinePicturesShareOneBudget)
{
    // Many distinct inline pictures: those past the budget are placeholders;
    // a huge one is scaled below the cap of one picture; a declared bomb is
    // refused unread.
    const QByteArray png = PngBytes(300, 200);
    // The n parameter makes each of the 20 URLs distinct, so each counts as a picture of its own.
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < 20; ++i)
        html += QStringLiteral("<img src='data:image/png;n=%1;base64,%2'>").arg(i).arg(QString::fromLatin1(png.toBase64()));
    html += QStringLiteral("</body></html>");
    // A budget of exactly five 300 by 200 pictures, 300000 pixels: the first five decode, the
    // other 15 are refused.
    THtmlDocument document(nullptr, 5 * 300 * 200);
    document.setHtml(html);
    document.setTextWidth(800);
    // Asking for the layout's size makes the document load its pictures.
    document.documentLayout()->documentSize();
    EXPECT_EQ(document.DecodedPixels(), 5 * 300 * 200);
    EXPECT_EQ(document.RefusedCount(), 15);

    THtmlDocument wide;
    QImage huge(4000, 3000, QImage::Format_Grayscale8);
    huge.fill(50);
    const QString hugeUrl = DataUrl("image/jpeg", EncodedPicture(huge, "jpg"));
    const QString bombUrl = DataUrl("image/png", PngBomb(60000, 60000));
    wide.setHtml("<img src='" + hugeUrl + "'><img src='" + bombUrl + "'>");
    const QImage shown = qvariant_cast<QImage>(wide.resource(QTextDocument::ImageResource, QUrl(hugeUrl)));
    EXPECT_LE(qint64(shown.width()) * shown.height(), MaxInlinePicturePixels);
    EXPECT_NEAR(double(shown.width()) / shown.height(), 4.0 / 3.0, 0.01);
    EXPECT_EQ(qvariant_cast<QImage>(wide.resource(QTextDocument::ImageResource, QUrl(bombUrl))), THtmlDocument::Placeholder());
    EXPECT_LE(wide.DecodedPixels(), MaxInlinePicturePixels);

    // An inline SVG that would take long to judge (compressed, or holding
    // pictures itself) is not drawn; a small plain one is.
    const struct {
        QString Url;
        bool Drawn;
    } svgs[] = {
        {DataUrl("image/svg+xml", EmptyGroupsSvgz(8 * 1024 * 1024)), false},
        {DataUrl("image/svg+xml", SvgWithInlinePictures(2, CompactPng(4000))), false},
        {DataUrl("image/svg+xml", SvgWithInlinePictures(1, PngBytes(10, 10))), false},
        {DataUrl("image/svg+xml", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>"), true},
    };
    // Even one 10 by 10 inline picture inside an SVG keeps it from being drawn, so DecodedPixels
    // counts only the plain 10 by 10 drawing, 100 pixels.
    THtmlDocument svgDocument;
    QString svgHtml;
    for (const auto& svg : svgs)
        svgHtml += "<img src='" + svg.Url + "'>";
    svgDocument.setHtml(svgHtml);
    for (const auto& svg : svgs) {
        const QImage shownSvg = qvariant_cast<QImage>(svgDocument.resource(QTextDocument::ImageResource, QUrl(svg.Url)));
        EXPECT_EQ(shownSvg != THtmlDocument::Placeholder(), svg.Drawn) << svg.Url.left(60).toStdString();
    }
    EXPECT_EQ(svgDocument.DecodedPixels(), 10 * 10);

    // Plain SVG text under 16 KiB is judged on the window's thread: one
    // whose attribute default would make 16 MB of text is refused at once.
    const QByteArray defaults = SvgWithAttributeDefault(8000, 2000);
    ASSERT_LE(defaults.size(), QuickSvgBytes);
    ASSERT_FALSE(PictureNeedsWorker(defaults));
    QString tenDefaults;
    for (int i = 0; i < 10; ++i)
        tenDefaults += QStringLiteral("<p><img src='data:image/svg+xml;n=%1;base64,%2'></p>")
                           .arg(i)
                           .arg(QString::fromLatin1(defaults.toBase64()));
    THtmlDocument defaultsDocument;
    QElapsedTimer clock;
    clock.start();
    defaultsDocument.setHtml(tenDefaults);
    defaultsDocument.setTextWidth(800);
    defaultsDocument.documentLayout()->documentSize();
    // All ten must be refused within 500 ms in total, with nothing decoded.
    EXPECT_LT(clock.elapsed(), 500);
    EXPECT_EQ(defaultsDocument.DecodedPixels(), 0);
    EXPECT_EQ(defaultsDocument.RefusedCount(), 10);
    // A picture of 16 bits a channel counts twice against a budget of
    // pixels of 4 bytes: the second one no longer fits.
    THtmlDocument deep(nullptr, 1000 * 1000);
    deep.setHtml("<img src='" + DataUrl("image/png", CompactPng16(600)) + "'><img src='" +
                 DataUrl("image/png", CompactPng(600, true)) + "'>");
    deep.setTextWidth(800);
    deep.documentLayout()->documentSize();
    EXPECT_EQ(deep.DecodedPixels(), 2 * 600 * 600);
    EXPECT_EQ(deep.RefusedCount(), 1);

    QByteArray bytes;
    // Bytes come back only for an image data URL with valid base64; a text data URL, bad base64
    // and an http address are refused.
    EXPECT_TRUE(DecodeInlineImageUrl(QUrl(DataUrl("image/png", png)), bytes));
    EXPECT_EQ(bytes, png);
    EXPECT_FALSE(DecodeInlineImageUrl(QUrl(QStringLiteral("data:text/plain,abc")), bytes));
    EXPECT_FALSE(DecodeInlineImageUrl(QUrl(QStringLiteral("data:image/png;base64,@@@")), bytes));
    EXPECT_FALSE(DecodeInlineImageUrl(QUrl(QStringLiteral("http://127.0.0.1/x.png")), bytes));
}

TEST(HtmlView, FollowsNoLinkAndLoadsNoStyleSheet)
{
    const QByteArray png = PngBytes(3, 2);
    TLinkedCursor data(ftMemo, {"<html><body><img src='" + DataUrl("image/png", png).toUtf8() +
                                "'><a href='http://127.0.0.1:9/'>link</a></body></html>"});
    THtmlDBViewForm view;
    view.SetDataLink(&data.Link);
    THtmlBrowser* browser = view.HtmlPanel();
    // The panel is read-only and follows no link, inside the document or outside.
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());
    EXPECT_TRUE(browser->isReadOnly());
    const QImage inlineImage =
        qvariant_cast<QImage>(browser->document()->resource(QTextDocument::ImageResource, QUrl(DataUrl("image/png", png))));
    EXPECT_EQ(inlineImage.size(), QSize(3, 2));
    // Not even a data URL style sheet loads: the resource comes back invalid, while the inline
    // picture above has its 3 by 2 size.
    EXPECT_FALSE(browser->document()->resource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("data:text/css,p{}"))).isValid());
}

// A reader finds a line's extent from the text's attribute runs too: each
// offset of a line lies inside its run, so that no line loses its last
// character; the arrow keys move the reading cursor line by line.
TEST(HtmlView, AReaderReadsEachLineWhole)
{
    THtmlBrowser browser;
    browser.setHtml(QStringLiteral("<h1>Minutes</h1><p>The meeting began at noon.</p>"));
    browser.show();
    browser.setFocus();
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&browser)->textInterface();
    ASSERT_NE(text, nullptr);
    for (const QString& line : {QStringLiteral("Minutes"), QStringLiteral("The meeting began at noon.")}) {
        int start = 0;
        int end = 0;
        EXPECT_EQ(text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end).trimmed(), line);
        for (int offset = start; offset < start + line.size(); ++offset) {
            int runStart = -1;
            int runEnd = -1;
            text->attributes(offset, &runStart, &runEnd);
            EXPECT_TRUE(runStart <= offset && offset < runEnd) << offset;
        }
        QTest::keyClick(&browser, Qt::Key_Down);
    }
}

TEST(HtmlView, LargeValuesShowTheirFirstPart)
{
    // Sizes at and just past each limit: up to HtmlWholeLimit shows whole, up to HtmlShowAllLimit
    // a part with Show all, past it a part only.
    const struct {
        qint64 Size;
        THtmlShowMode Mode;
    } sizes[] = {
        {0, THtmlShowMode::Whole},
        {HtmlWholeLimit, THtmlShowMode::Whole},
        {HtmlWholeLimit + 1, THtmlShowMode::PartWithShowAll},
        {HtmlShowAllLimit, THtmlShowMode::PartWithShowAll},
        {HtmlShowAllLimit + 1, THtmlShowMode::PartOnly},
        {30 * 1024 * 1024, THtmlShowMode::PartOnly},
    };
    for (const auto& s : sizes) {
        const THtmlShowChoice choice = ChooseHtmlShow(s.Size);
        EXPECT_EQ(choice.Mode, s.Mode) << s.Size;
        EXPECT_EQ(choice.Note.isEmpty(), s.Mode == THtmlShowMode::Whole) << s.Size;
        if (s.Mode != THtmlShowMode::Whole) {
            EXPECT_EQ(choice.ShownBytes, HtmlPartBytes);
            // The note names the value's size and points to the Text and Hex views for the rest.
            EXPECT_NE(choice.Note.indexOf(SizeText(s.Size)), -1) << choice.Note.toStdString();
            EXPECT_NE(choice.Note.indexOf(QStringLiteral("Text and Hex views")), -1);
        }
    }
    // MiB sizes get one decimal, KiB sizes none.
    EXPECT_EQ(SizeText(30 * 1024 * 1024), QStringLiteral("30.0 MiB"));
    EXPECT_EQ(SizeText(256 * 1024), QStringLiteral("256 KiB"));

    // In the view: the part ends before a tag, the note and "Show all"
    // show, and nothing is written back; "Show all" lays out the rest.
    const QByteArray row = "<p>row <b>bold</b></p>\n";
    QByteArray value = "<html><body>";
    // Grows past twice HtmlWholeLimit, so THE END lies past the first part shown.
    while (value.size() <= HtmlWholeLimit * 2)
        value += row;
    value += "<p>THE END</p></body></html>";
    TLinkedCursor data(ftMemo, {value});
    THtmlDBViewForm view;
    view.SetDataLink(&data.Link);
    EXPECT_EQ(view.ShowChoice().Mode, THtmlShowMode::PartWithShowAll);
    const QByteArray part = HtmlPartToShow(value, view.ShowChoice());
    EXPECT_LE(part.size(), HtmlPartBytes);
    EXPECT_TRUE(part.endsWith('\n') || part.endsWith('>'));
    auto* note = view.findChild<QLabel*>(QStringLiteral("lblHtmlNote"));
    auto* showAll = view.findChild<QPushButton*>(QStringLiteral("btnHtmlShowAll"));
    ASSERT_TRUE(note && showAll);
    EXPECT_FALSE(note->isHidden());
    EXPECT_FALSE(showAll->isHidden());
    EXPECT_FALSE(view.HtmlPanel()->toPlainText().contains(QStringLiteral("THE END")));
    view.PostIfModified();
    EXPECT_EQ(data.Cursor.GetState(), TRecordState::Browse);
    EXPECT_EQ(data.Stored(), value);
    showAll->click();
    EXPECT_EQ(view.ShowChoice().Mode, THtmlShowMode::Whole);
    EXPECT_TRUE(view.HtmlPanel()->toPlainText().contains(QStringLiteral("THE END")));
    // Once the whole is shown the note's container is hidden.
    EXPECT_TRUE(note->parentWidget()->isHidden());

    // Past HtmlShowAllLimit the Show all button goes and only the note stays.
    while (value.size() <= HtmlShowAllLimit)
        value += row;
    TLinkedCursor large(ftMemo, {value});
    view.SetDataLink(&large.Link);
    EXPECT_EQ(view.ShowChoice().Mode, THtmlShowMode::PartOnly);
    EXPECT_EQ(view.ShowChoice().ShownBytes, HtmlPartBytes);
    EXPECT_TRUE(showAll->isHidden());
    EXPECT_FALSE(note->isHidden());

    // Bytes that are no text lay out far slower: a smaller first part, also
    // of a value small enough to be shown whole as text. Text in another
    // encoding (UTF-16 here) is text.
    QByteArray binary(HtmlShowAllLimit + 1, '\0');
    // Every byte comes from its index, so the bytes vary and include control values, which makes
    // the value no text.
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = char((i * 7919) >> 3);
    // The long binary value and a 63 KiB slice of it both get HtmlNoTextPartBytes; the same HTML
    // as UTF-16 after an FF FE byte order mark counts as text and gets HtmlPartBytes.
    const struct {
        QByteArray Value;
        qint64 Shown;
    } kinds[] = {
        {binary, HtmlNoTextPartBytes},
        {binary.left(63 * 1024), HtmlNoTextPartBytes},
        {QByteArray("\xff\xfe") +
             QByteArray(reinterpret_cast<const char*>(QString::fromLatin1(value).utf16()), value.size() * 2),
         HtmlPartBytes},
    };
    for (const auto& k : kinds) {
        TLinkedCursor cursor(ftMemo, {k.Value});
        view.SetDataLink(&cursor.Link);
        EXPECT_EQ(view.ShowChoice().ShownBytes, k.Shown);
        EXPECT_NE(note->text().indexOf(SizeText(k.Shown)), -1) << note->text().toStdString();
    }
    EXPECT_TRUE(LooksLikeBinaryText(QString::fromUtf8(binary.left(1000))));
    // Tab, CR LF and an escape character in ordinary text do not make it look binary.
    EXPECT_FALSE(LooksLikeBinaryText(QStringLiteral("<p>a\tb\r\nc\x1b</p>")));
}
