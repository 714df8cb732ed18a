#include "ui/common/FakeUserServices.h"
#include "TestSupport.h"
#include "ui/views/ViewTestSupport.h"

#include "ui/views/UAlterImageDBViewForm.h"
#include "ui/views/UHtmlBrowser.h"
#include "ui/views/UHtmlDBViewForm.h"
#include "ui/views/UImageBox.h"
#include "ui/views/UInlineImageUrl.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {
QByteArray Encoded(const char* format)
{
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
    EXPECT_EQ(box->Scale(), 100);
    view.ZoomIn();
    view.ZoomIn();
    EXPECT_EQ(box->Scale(), 300);
    view.NormalSize();
    EXPECT_EQ(box->Scale(), 100);
    EXPECT_FALSE(box->FitToWindow() || box->FitWidth() || box->FitHeight());
    view.ZoomOut();
    EXPECT_EQ(box->Scale(), MinImageScale);
    view.ZoomOut();
    EXPECT_EQ(box->Scale(), MinImageScale);
    for (int i = 0; i < 40; ++i)
        view.ZoomIn();
    EXPECT_EQ(box->Scale(), MaxImageScale);
    view.FitWidth();
    EXPECT_TRUE(box->FitWidth());
    EXPECT_EQ(box->Scale(), static_cast<int>(std::lround(100.0 * box->viewport()->width() / 40)));
    view.FitHeight();
    EXPECT_TRUE(box->FitHeight());
    EXPECT_FALSE(box->FitWidth());
    EXPECT_EQ(box->Scale(), static_cast<int>(std::lround(100.0 * box->viewport()->height() / 20)));

    EXPECT_EQ(ClampImageScale(-50), MinImageScale);
    EXPECT_EQ(ClampImageScale(250), 250);
    EXPECT_DOUBLE_EQ(FitImageScale(QSize(400, 100), QSize(200, 200), TImageFit::Window, false), 50.0);
    EXPECT_DOUBLE_EQ(FitImageScale(QSize(40, 10), QSize(200, 200), TImageFit::Window, false), 500.0);
    EXPECT_DOUBLE_EQ(FitImageScale(QSize(40, 10), QSize(200, 200), TImageFit::Window, true), 100.0);
    EXPECT_DOUBLE_EQ(FitImageScale(QSize(), QSize(200, 200), TImageFit::Width, false), 100.0);
}

TEST(ImageView, FormatsAndNoPicture)
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    for (const char* format : {"png", "jpg", "bmp", "gif", "tiff", "webp"}) {
        if (!readable.contains(format)) {
            ADD_FAILURE() << "no image reader for " << format << " (image-format plugins missing)";
            continue;
        }
        const QByteArray bytes = std::string(format) == "gif" ? QByteArray::fromBase64(
            "R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==") : Encoded(format);
        TLinkedCursor data(ftBlob, {bytes});
        TAlterImageDBViewForm view;
        view.SetDataLink(&data.Link);
        EXPECT_TRUE(view.IsImageLoaded()) << format;
        EXPECT_EQ(view.ImageBytes(), bytes) << format;
    }
    EXPECT_TRUE(readable.contains("svg")) << "SVG image plugin missing";
    TLinkedCursor svg(ftBlob, {QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'>"
                                          "<rect width='8' height='4' fill='blue'/></svg>")});
    TAlterImageDBViewForm svgView;
    svgView.SetDataLink(&svg.Link);
    EXPECT_TRUE(svgView.IsImageLoaded());

    for (const QByteArray& bytes : {QByteArray("no picture at all"), QByteArray(), QByteArray(1000, '\0')}) {
        TLinkedCursor data(ftBlob, {bytes});
        TAlterImageDBViewForm view;
        view.SetDataLink(&data.Link);
        EXPECT_FALSE(view.IsImageLoaded());
        EXPECT_TRUE(view.ImageBox()->Image().isNull());
    }
}

TEST(ImageView, KeepsTheOriginalBytes)
{
    TFakeUserServices services{mbYes};
    TTempDir dir;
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
    view.SaveToFile();
    view.SaveToFile();
    EXPECT_EQ(ReadWholeFile(dir.File("copy.jpg")), original.toStdString());
    const std::string png = ReadWholeFile(dir.File("copy.png"));
    EXPECT_EQ(png.substr(0, 4), "\x89PNG");
    EXPECT_EQ(services.Messages.back(), "File " + dir.File("copy.png") + " saved.");

    // A file that holds no picture changes nothing.
    const std::string text = dir.File("text.png");
    WriteWholeFile(text, "hello");
    services.Files = {text};
    EXPECT_THROW(view.LoadFromFile(), std::runtime_error);
    EXPECT_EQ(view.ImageBytes(), original);
}

TEST(HtmlView, LoadsOnlyInlinePicturesAndFollowsNoLink)
{
    const QByteArray png = PngBytes(3, 2);
    const QByteArray html = "<html><head><link rel='stylesheet' href='file:///etc/style.css'></head><body>"
                            "<img src='http://127.0.0.1:9/x.png'><img src='file:///etc/hostname'>"
                            "<img src='local.png'><img src='data:image/png;base64," +
                            png.toBase64() + "'><a href='http://127.0.0.1:9/'>link</a></body></html>";
    TLinkedCursor data(ftMemo, {html});
    THtmlDBViewForm view;
    view.resize(400, 300);
    view.SetDataLink(&data.Link);
    THtmlBrowser* browser = view.HtmlPanel();
    browser->grab();
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());
    EXPECT_TRUE(browser->isReadOnly());
    EXPECT_GE(browser->RefusedCount(), 3);
    const QVariant inlineImage = browser->document()->resource(
        QTextDocument::ImageResource, QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())));
    EXPECT_TRUE(inlineImage.isValid());
    EXPECT_FALSE(browser->loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///etc/hostname"))).isValid());
    EXPECT_FALSE(browser->loadResource(QTextDocument::StyleSheetResource, QUrl(QStringLiteral("data:text/css,p{}"))).isValid());

    QByteArray bytes;
    EXPECT_TRUE(DecodeInlineImageUrl(QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())), bytes));
    EXPECT_EQ(bytes, png);
    EXPECT_FALSE(DecodeInlineImageUrl(QUrl(QStringLiteral("data:text/plain,abc")), bytes));
    EXPECT_FALSE(DecodeInlineImageUrl(QUrl(QStringLiteral("data:image/png;base64,@@@")), bytes));
    EXPECT_FALSE(DecodeInlineImageUrl(QUrl(QStringLiteral("http://127.0.0.1/x.png")), bytes));
}
