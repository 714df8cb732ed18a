#include "ui/views/UAlterImageDBViewForm.h"

#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "ui/viewparts/UImageBox.h"
#include "ui/viewparts/UPictureDecoder.h"
#include "ui/common/UControlUtils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {
// The first bytes that tell whether a value may be a picture at all.
constexpr qint64 PictureHeadBytes = 64 * 1024;

QByteArray SameFormat(const QByteArray& format)
{
    if (format == "jpeg")
        return "jpg";
    if (format == "tiff")
        return "tif";
    return format;
}

// Why the view shows nothing for a value that is no picture.
QString NoPictureNote(const TFieldLink* link, qint64 size)
{
    if (!link || link->IsNull())
        return QStringLiteral("The value is NULL: there is no picture to show.");
    if (size == 0)
        return QStringLiteral("The value is empty: there is no picture to show.");
    return QStringLiteral("The value is not a picture in a format the Image view reads; the Hex view shows its bytes.");
}

// The message for a name whose extension is no format a picture is written
// in; empty when it is one.
std::string UnwritableFormatText(const QByteArray& extension, const QByteArray& ownFormat)
{
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    if (writable.contains(extension))
        return std::string();
    QStringList names;
    for (const QByteArray& format : writable)
        names << QString::fromLatin1(format);
    std::string text = "A picture cannot be saved as \"." + extension.toStdString() +
                       "\": no picture format of that name can be written. The formats that can be written: " +
                       FromQ(names.join(QStringLiteral(", "))) + ".";
    if (!writable.contains(ownFormat))
        text += " The picture's own format, " + SameFormat(ownFormat).toStdString() + ", keeps its bytes.";
    return text;
}
}

TAlterImageDBViewForm::TAlterImageDBViewForm(QWidget* parent) : TDBViewForm(parent)
{
    setWindowTitle(QStringLiteral("Image"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tlbImage = new QToolBar(this);
    tlbImage->setObjectName(QStringLiteral("tlbImage"));
    struct TButton {
        const char* Name;
        const char* Text;
        const char* Hint;
        void (TAlterImageDBViewForm::*Slot)();
    };
    const TButton buttons[] = {
        {"btnFitHeight", "Fit Height", "Fit Height", &TAlterImageDBViewForm::FitHeight},
        {"btnFitWidth", "Fit Width", "Fit Width", &TAlterImageDBViewForm::FitWidth},
        {"btnNormalSize", "Normal Size", "Normal Size", &TAlterImageDBViewForm::NormalSize},
        {"btnZoomIn", "Zoom In", "", &TAlterImageDBViewForm::ZoomIn},
        {"btnZoomOut", "Zoom Out", "", &TAlterImageDBViewForm::ZoomOut},
    };
    for (const TButton& b : buttons) {
        auto* button = new QToolButton(tlbImage);
        button->setObjectName(QLatin1String(b.Name));
        button->setText(QLatin1String(b.Text));
        button->setToolTip(QLatin1String(b.Hint));
        button->setAccessibleName(QLatin1String(b.Text));
        connect(button, &QToolButton::clicked, this, b.Slot);
        tlbImage->addWidget(button);
    }
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    Box = new TImageBox(panel);
    Box->setObjectName(QStringLiteral("ImageBox"));
    Box->setAccessibleName(QStringLiteral("Image"));
    QPalette palette = Box->palette();
    palette.setColor(QPalette::Window, QColor(160, 160, 164));
    Box->setPalette(palette);
    Box->viewport()->setAutoFillBackground(false);
    Box->SetFitToWindow(true);
    Box->SetFitOnlyBig(false);
    Box->SetCenter(true);
    lblImageNote = NewPlainLabel(panel);
    lblImageNote->setObjectName(QStringLiteral("lblImageNote"));
    lblImageNote->setWordWrap(true);
    lblImageNote->setMargin(6);
    lblImageNote->hide();
    panelLayout->addWidget(lblImageNote);
    panelLayout->addWidget(Box, 1);
    connect(Box, &TImageBox::DecodeWanted, this, &TAlterImageDBViewForm::DecodeAt);
    layout->addWidget(tlbImage);
    layout->addWidget(panel, 1);
}

QString TAlterImageDBViewForm::PictureFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString all = patterns.join(QLatin1Char(';'));
    return QStringLiteral("All pictures (") + all + QStringLiteral(")|") + all + QStringLiteral("|All (*.*)|*.*");
}

TPictureStatus TAlterImageDBViewForm::ShowBytes(const QByteArray& bytes, QSize* fullSize)
{
    // Only the header here: the box asks for the pixels it shows.
    const qint64 limit = ReadPictureMemoryLimit();
    const TDecodedPicture probe = ProbePicture(bytes, limit);
    if (fullSize)
        *fullSize = probe.FullSize;
    if (probe.Status != TPictureStatus::Ok)
        return probe.Status;
    ++Generation;
    Bytes = bytes;
    Format = probe.Format;
    Limit = limit;
    lblImageNote->hide();
    Box->SetPending(probe.FullSize);
    return TPictureStatus::Ok;
}

void TAlterImageDBViewForm::DecodeShown()
{
    const QSize full = Box->FullSize();
    if (Box->isVisible() || qint64(full.width()) * full.height() <= TImageBox::MaxWholePixels)
        Box->FlushDecode();
}

TAlterImageDBViewForm::~TAlterImageDBViewForm()
{
    // The worker posts to this view: it ends before the view does.
    if (Worker.joinable())
        Worker.join();
}

void TAlterImageDBViewForm::DecodeAt(QRect region, QSize size)
{
    if (Bytes.isEmpty())
        return;
    const QSize full = Box->FullSize();
    if (qint64(full.width()) * full.height() <= TImageBox::MaxWholePixels) {
        Decoded(DecodePicture(Bytes, size, Limit, region), Generation, false);
        return;
    }
    if (Busy) {
        Asked = true;
        return;
    }
    if (Worker.joinable())
        Worker.join();  // done already: it posted its result
    Busy = true;
    Worker = std::thread([this, bytes = Bytes, size, region, limit = Limit, generation = Generation] {
        TDecodedPicture picture = DecodePicture(bytes, size, limit, region);
        QMetaObject::invokeMethod(
            this, [this, picture = std::move(picture), generation] { Decoded(picture, generation, true); },
            Qt::QueuedConnection);
    });
}

void TAlterImageDBViewForm::Decoded(const TDecodedPicture& picture, int generation, bool fromWorker)
{
    if (fromWorker)
        Busy = false;
    if (generation == Generation && !Bytes.isEmpty()) {
        const QString unreadable =
            QStringLiteral("The picture's header can be read, but not its pixels; the Hex view shows its bytes.");
        if (picture.Status == TPictureStatus::Ok) {
            Box->SetPicture(picture.Image, picture.FullSize, picture.Region);
            if (Note() == unreadable)
                ShowNote(QString());
        } else {
            Box->Clear();  // a header without readable pixels: nothing to wait for
            ShowNote(unreadable);
        }
    }
    if (fromWorker && Asked) {
        Asked = false;
        Box->CheckDecode();
    }
}

void TAlterImageDBViewForm::ShowNote(const QString& text)
{
    lblImageNote->setText(text);
    lblImageNote->setVisible(!text.isEmpty());
}

void TAlterImageDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    ++Generation;
    Bytes = QByteArray();
    Format = QByteArray();
    Box->Clear();
    ShowNote(QString());
    QSize fullSize;
    // A large value whose first bytes are no picture is not read whole.
    qint64 size = 0;
    const QByteArray head = ReadValueOrHead(PictureHeadBytes, PictureHeadBytes, size);
    const bool picture = size <= PictureHeadBytes || HasPictureFormat(head);
    const TPictureStatus status =
        ShowBytes(!picture ? QByteArray() : size <= PictureHeadBytes ? head : link->GetBytes(), &fullSize);
    ImageLoaded = status == TPictureStatus::Ok;
    if (status == TPictureStatus::TooLarge)
        ShowNote(QStringLiteral("The picture is ") + PictureTooLargeText(fullSize, ReadPictureMemoryLimit()) +
                 QStringLiteral("; the Hex view shows its bytes."));
    else if (status == TPictureStatus::NotPicture)
        ShowNote(NoPictureNote(link, size));
    Modified = false;
    NormalSize();
    DecodeShown();
}

void TAlterImageDBViewForm::ClearView()
{
    ++Generation;
    Box->Clear();
    ShowNote(QString());
    Bytes = QByteArray();
    Format = QByteArray();
    Modified = false;
}

void TAlterImageDBViewForm::LoadFromFile()
{
    if (!DataLink)
        return;
    std::string fileName;
    if (!ChooseOpenFile(fileName, PictureFilter()))
        return;
    const QByteArray bytes = ReadFileBytes(fileName);
    if (!LinkWritable())
        throw std::runtime_error("Field '" + DataLink->GetFieldName() + "' cannot be modified.");
    QSize fullSize;
    const TPictureStatus status = ShowBytes(bytes, &fullSize);
    if (status == TPictureStatus::TooLarge)
        throw std::runtime_error("File " + fileName + " holds a picture " +
                                 FromQ(PictureTooLargeText(fullSize, ReadPictureMemoryLimit())) + ".");
    if (status != TPictureStatus::Ok)
        throw std::runtime_error("File " + fileName + " holds no picture that can be read.");
    ImageLoaded = true;
    NormalSize();
    DecodeShown();
    Modified = true;
}

void TAlterImageDBViewForm::SaveToField()
{
    if (!DataLink || !ImageLoaded)
        return;
    DataLink->Edit();
    DataLink->SetBytes(Bytes);
    Modified = false;
}

void TAlterImageDBViewForm::SaveToFile()
{
    if (!ImageLoaded)
        return;
    std::string fileName;
    if (!ChooseSaveFile(fileName, PictureFilter()))
        return;
    const QByteArray extension = QFileInfo(ToQ(fileName)).suffix().toLower().toLatin1();
    if (extension.isEmpty() || SameFormat(extension) == SameFormat(Format)) {
        WriteFileBytes(fileName, Bytes);
    } else {
        const std::string unwritable = UnwritableFormatText(extension, Format);
        if (!unwritable.empty()) {
            // The user's choice of name, not a fault: nothing is written.
            TUserServices::Get().ShowMessage(unwritable, TMsgKind::Warning);
            return;
        }
        QByteArray encoded;
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        // The full picture, not the one decoded for the screen.
        const TDecodedPicture full = DecodePicture(Bytes, QSize(), Limit);
        QImageWriter writer(&buffer, extension);
        if (!writer.write(full.Image))
            throw std::runtime_error("Cannot write the picture as " + extension.toStdString() + ": " +
                                     FromQ(writer.errorString()));
        WriteFileBytes(fileName, encoded);
    }
    ShowSaved(fileName);
}

void TAlterImageDBViewForm::ResetFit()
{
    Box->SetFitHeight(false);
    Box->SetFitWidth(false);
    Box->SetFitToWindow(true);
}

void TAlterImageDBViewForm::FitHeight()
{
    ResetFit();
    Box->SetFitToWindow(false);
    Box->SetFitHeight(true);
}

void TAlterImageDBViewForm::FitWidth()
{
    ResetFit();
    Box->SetFitToWindow(false);
    Box->SetFitWidth(true);
}

void TAlterImageDBViewForm::NormalSize()
{
    ResetFit();
    Box->SetFitToWindow(false);
    Box->SetScale(100);
}

void TAlterImageDBViewForm::ZoomIn()
{
    Box->SetScale(Box->Scale() + 100);
}

void TAlterImageDBViewForm::ZoomOut()
{
    Box->SetScale(Box->Scale() - 100);
}

QString TAlterImageDBViewForm::Note() const
{
    return lblImageNote->isHidden() ? QString() : lblImageNote->text();
}
