/*
 * Decodes a field's or a file's bytes as a picture and shows it in a TImageBox, keeping the
 * original bytes for storing and saving. Present judges the bytes by probing their header, either
 * on the spot or through StartJudging on the single shared picture thread, and Judged records
 * Bytes, Format and FullSize. The box then asks for pixels through DecodeWanted; DecodeAt serves
 * that request directly or on the worker, and Decoded places the result. Generation rises whenever
 * the shown value changes, so late results are dropped, Busy keeps at most one job of this view
 * running, and the mailbox lets jobs post back only while the view exists.
 */
#include "ui/views/UAlterImageDBViewForm.h"

#include "ui/fieldeditor/UDBViewForm.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "ui/viewparts/UImageBox.h"
#include "ui/viewparts/UPictureDecoder.h"
#include "ui/common/UCommandGuard.h"
#include "ui/common/UControlUtils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QPointer>
#include <QThreadPool>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>
#include <stdexcept>

namespace {
// The first bytes that tell whether a value may be a picture at all.
constexpr qint64 PictureHeadBytes = 64 * 1024;

// The one thread that judges and decodes pictures for every image view: a
// job at a time, and what one job freed serves the next (threads of their
// own would each keep their memory).
QThreadPool* PictureWorker()
{
    // QPointer turns null once the pool, owned by the application object, is deleted, and the next
    // call then creates a fresh one.
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(QCoreApplication::instance());
        // One thread: jobs from every image view run one at a time, never two decodes at once.
        pool->setMaxThreadCount(1);
        // At quit the pool is drained, so an encode-and-write started by SaveToFile finishes
        // before the application object goes.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, pool,
                         [worker = pool.data()] { worker->waitForDone(); });
    }
    return pool;
}

// Maps the two spellings of a format onto one, so a file named photo.jpg counts as a JPEG
// picture's own format: SameFormat("jpeg") and SameFormat("jpg") both give "jpg".
QByteArray SameFormat(const QByteArray& format)
{
    if (format == "jpeg")
        return "jpg";
    if (format == "tiff")
        return "tif";
    return format;
}

// The picture at its full size (not the one decoded for the screen) in the
// format of extension. Throws std::runtime_error when it cannot be written.
QByteArray EncodePicture(const QByteArray& bytes, qint64 limit, const QByteArray& extension)
{
    // An empty size asks for no scaling, but the memory limit still applies.
    const TDecodedPicture full = DecodePicture(bytes, QSize(), limit);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, extension);
    if (!writer.write(full.Image))
        throw std::runtime_error("Cannot write the picture as " + extension.toStdString() + ": " +
                                 FromQ(writer.errorString()));
    return encoded;
}

// Why the view shows nothing for a value that is no picture.
QString NoPictureNote(const TFieldLink* link, qint64 size)
{
    // NULL is tested before size, because a NULL value also has size zero.
    if (!link || link->IsNull())
        return QStringLiteral("The value is NULL: there is no picture to show.");
    if (size == 0)
        return QStringLiteral("The value is empty: there is no picture to show.");
    return QStringLiteral("The value is not a picture in a format the Image view reads; the Hex view shows its bytes.");
}

// What a screen reader is told of a picture shown: its format and size.
QString PictureDescription(const QByteArray& format, QSize size)
{
    return QString::fromLatin1(format).toUpper() +
           QStringLiteral(" picture, %1 by %2 pixels").arg(size.width()).arg(size.height());
}

// The message for a name whose extension is no format a picture is written
// in; empty when it is one.
std::string UnwritableFormatText(const QByteArray& extension, const QByteArray& ownFormat)
{
    // The extension arrives lowercased from SaveToFile and is matched against these writer format
    // names.
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    if (writable.contains(extension))
        return std::string();
    QStringList names;
    for (const QByteArray& format : writable)
        names << QString::fromLatin1(format);
    std::string text = "A picture cannot be saved as \"." + extension.toStdString() +
                       "\": no picture format of that name can be written. The formats that can be written: " +
                       FromQ(names.join(QStringLiteral(", "))) + ".";
    // Added only when the picture's own format can be read but not written: saving under its own
    // extension writes the bytes as they are and needs no writer.
    if (!writable.contains(ownFormat))
        text += " The picture's own format, " + SameFormat(ownFormat).toStdString() + ", keeps its bytes.";
    return text;
}
}

// Shared by the view and every queued job. The lock orders a job's check of Receiver against the
// destructor clearing it, so a post never targets a view already destroyed.
struct TAlterImageDBViewForm::TWorkerMailbox {
    std::mutex Lock;
    QObject* Receiver = nullptr;  // none once the view is gone
};

TAlterImageDBViewForm::TAlterImageDBViewForm(QWidget* parent)
    : TDBViewForm(parent), Mailbox(std::make_shared<TWorkerMailbox>())
{
    Mailbox->Receiver = this;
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
    // The toolbar is built from this table in this order; the zoom buttons get an empty tooltip.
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
    // The box starts fitted to the window, but SetDataLink calls NormalSize, so each value shown
    // starts at 100 percent.
    Box->SetFitToWindow(true);
    Box->SetFitOnlyBig(false);
    Box->SetCenter(true);
    lblImageNote = NewPlainLabel(panel);
    lblImageNote->setObjectName(QStringLiteral("lblImageNote"));
    lblImageNote->setProperty(ViewNoteProperty, true);
    lblImageNote->setWordWrap(true);
    lblImageNote->setMargin(6);
    lblImageNote->hide();
    panelLayout->addWidget(lblImageNote);
    panelLayout->addWidget(Box, 1);
    // The box asks through DecodeWanted for the region and size it needs, and DecodeAt answers.
    connect(Box, &TImageBox::DecodeWanted, this, &TAlterImageDBViewForm::DecodeAt);
    layout->addWidget(tlbImage);
    layout->addWidget(panel, 1);
}

// Builds the patterns from the installed readers. For example, readers png and jpg give "All
// pictures (*.png;*.jpg)|*.png;*.jpg|All (*.*)|*.*".
QString TAlterImageDBViewForm::PictureFilter()
{
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    const QString all = patterns.join(QLatin1Char(';'));
    return QStringLiteral("All pictures (") + all + QStringLiteral(")|") + all + QStringLiteral("|All (*.*)|*.*");
}

void TAlterImageDBViewForm::RunOnWorker(std::function<TDecodedPicture()> job,
                                        std::function<void(const TDecodedPicture&)> done)
{
    // Set before the job is queued, so DecodeAt and StartJudging called meanwhile defer instead of
    // queuing a second job for this view.
    Busy = true;
    // finish runs on the window's thread, posted there by the job.
    auto finish = [this, done = std::move(done)](const TDecodedPicture& result) {
        Busy = false;
        done(result);
        // done may itself have started another job; that job's own finish then takes over the
        // follow-up.
        if (Busy)
            return;
        // A deferred judging goes before any pending decode, because the value being judged
        // replaces the one being decoded.
        if (JudgeWanted) {
            StartJudging();
        } else {
            // Also when the result was dropped: the box may still wait.
            Box->CheckDecode();
        }
    };
    // The mailbox is captured by shared pointer, so it outlives the view for as long as any job
    // holds it.
    PictureWorker()->start([mailbox = Mailbox, job = std::move(job), finish = std::move(finish)] {
        TDecodedPicture result = job();
        const std::lock_guard<std::mutex> hold(mailbox->Lock);
        // Checked under the same lock the destructor takes, so the view cannot be destroyed
        // between this check and the post.
        if (mailbox->Receiver)
            QMetaObject::invokeMethod(
                mailbox->Receiver, [finish, result = std::move(result)] { finish(result); }, Qt::QueuedConnection);
    });
}

TAlterImageDBViewForm::~TAlterImageDBViewForm()
{
    // A job still running finds no view to post to; its posted results go
    // with the view.
    const std::lock_guard<std::mutex> hold(Mailbox->Lock);
    Mailbox->Receiver = nullptr;
}

void TAlterImageDBViewForm::Present(const QByteArray& bytes, const std::string& fileName)
{
    // Results still on their way for the previous value now carry an older generation, and Judged
    // and Decoded drop them.
    ++Generation;
    const qint64 limit = ReadPictureMemoryLimit();
    // Judged on the spot with fromWorker false, Judged does not decode; callers such as
    // SetDataLink and LoadFromFile call DecodeShown afterwards.
    if (!PictureNeedsWorker(bytes)) {
        // A value still waiting to be judged is no longer shown.
        DropCandidate();
        Judged(ProbePicture(bytes, limit), bytes, fileName, limit, Generation, false);
        return;
    }
    // Only the latest candidate is kept: a value presented while a job runs replaces an earlier
    // one still waiting.
    Candidate = bytes;
    CandidateFile = fileName;
    CandidateLimit = limit;
    Box->SetWaiting();
    StartJudging();
}

void TAlterImageDBViewForm::StartJudging()
{
    // The candidate waits; the running job's finish sees JudgeWanted and calls this again.
    if (Busy) {
        JudgeWanted = true;
        return;
    }
    JudgeWanted = false;
    const qint64 limit = CandidateLimit;
    // Bytes, file name and generation are captured now, so Candidate can be cleared and replaced
    // while the probe runs.
    RunOnWorker([bytes = Candidate, limit] { return ProbePicture(bytes, limit); },
                [this, bytes = Candidate, file = CandidateFile, limit, generation = Generation](
                    const TDecodedPicture& probe) { Judged(probe, bytes, file, limit, generation, true); });
    Candidate = QByteArray();
}

void TAlterImageDBViewForm::Judged(const TDecodedPicture& probe, const QByteArray& bytes, const std::string& fileName,
                                   qint64 limit, int generation, bool fromWorker)
{
    // A result for a value no longer shown, for example one judged after SetDataLink moved to
    // another value, changes nothing.
    if (generation != Generation)
        return;
    if (probe.Status == TPictureStatus::Ok) {
        // Only the header here: the box asks for the pixels it shows.
        Bytes = bytes;
        Format = probe.Format;
        FullSize = probe.FullSize;
        Limit = limit;
        ImageLoaded = true;
        // Only a picture from a file marks the view modified; SaveToField then stores those bytes.
        if (!fileName.empty())
            Modified = true;
        lblImageNote->hide();
        Box->SetPending(probe.FullSize);
        Box->setAccessibleDescription(PictureDescription(Format, FullSize));
        // A worker judging has no caller left to start the decode, so it starts it here.
        if (fromWorker)
            DecodeShown();
        return;
    }
    const bool tooLarge = probe.Status == TPictureStatus::TooLarge;
    // A field value that is no picture clears the view and explains why in the note.
    if (fileName.empty()) {
        Bytes = QByteArray();
        Format = QByteArray();
        ImageLoaded = false;
        Box->Clear();
        Box->setAccessibleDescription(QString());
        if (tooLarge)
            ShowNote(QStringLiteral("The picture is ") + probe.Refusal + QStringLiteral("; the Hex view shows its bytes."));
        else
            ShowNote(NoPictureNote(DataLink, ValueSize));
        return;
    }
    const std::string message = tooLarge ? "File " + fileName + " holds a picture " + FromQ(probe.Refusal) + "."
                                         : "File " + fileName + " holds no picture that can be read.";
    // A refused file judged on the spot throws before anything is touched, so Bytes, Format and
    // the box stay as they were.
    if (!fromWorker)
        throw std::runtime_error(message);
    // The picture shown before comes back.
    if (ImageLoaded) {
        Box->SetPending(FullSize);
        DecodeShown();
    } else {
        Box->Clear();
    }
    TUserServices::Get().ShowMessage(message, TMsgKind::Error);
}

void TAlterImageDBViewForm::DecodeShown()
{
    const QSize full = Box->FullSize();
    // A visible box decodes now. A hidden box decodes now only a small raster picture, which
    // decodes on the spot; any other picture waits until the box is shown and has its size.
    if (Box->isVisible() ||
        (!IsDrawnFormat(Format) && qint64(full.width()) * full.height() <= TImageBox::MaxWholePixels))
        Box->FlushDecode();
}

void TAlterImageDBViewForm::DecodeAt(QRect region, QSize size)
{
    // With no picture held (cleared, refused, or not a picture) there is nothing to decode.
    if (Bytes.isEmpty())
        return;
    const QSize full = Box->FullSize();
    // Small raster pictures decode synchronously; the same test appears in DecodeShown.
    if (!IsDrawnFormat(Format) && qint64(full.width()) * full.height() <= TImageBox::MaxWholePixels) {
        Decoded(DecodePicture(Bytes, size, Limit, region), Generation);
        return;
    }
    if (Busy)
        return;  // asked again when the running job ends
    // The QByteArray copy shares its data implicitly, so the worker reads it even if Bytes is
    // replaced meanwhile.
    RunOnWorker([bytes = Bytes, size, region, limit = Limit] { return DecodePicture(bytes, size, limit, region); },
                [this, generation = Generation](const TDecodedPicture& picture) { Decoded(picture, generation); });
}

void TAlterImageDBViewForm::Decoded(const TDecodedPicture& picture, int generation)
{
    // Also dropped when the view no longer holds a picture, even with the same generation.
    if (generation != Generation || Bytes.isEmpty())
        return;
    const QString unreadable =
        QStringLiteral("The picture's header can be read, but not its pixels; the Hex view shows its bytes.");
    if (picture.Status == TPictureStatus::Ok) {
        Box->SetPicture(picture.Image, picture.FullSize, picture.Region);
        // Clears the note only if this method set it, so another kind of note is left in place.
        if (Note() == unreadable)
            ShowNote(QString());
    } else {
        Box->Clear();  // a header without readable pixels: nothing to wait for
        ShowNote(unreadable);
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
    // Raised before anything else is cleared, so running jobs for the previous value are dropped.
    ++Generation;
    Bytes = QByteArray();
    Format = QByteArray();
    ImageLoaded = false;
    Box->Clear();
    Box->setAccessibleDescription(QString());
    ShowNote(QString());
    // A large value whose first bytes are no picture is not read whole.
    qint64 size = 0;
    // size receives the value's whole size, which can be larger than the head read.
    const QByteArray head = ReadValueOrHead(PictureHeadBytes, PictureHeadBytes, size);
    // For example, a 10 MiB value whose first 64 KiB show no known picture format is presented as
    // empty bytes and never read whole; a value of at most 64 KiB is judged from the head, which
    // is then the whole value.
    const bool picture = size <= PictureHeadBytes || HasPictureFormat(head);
    // Kept so that the note for such a value calls it "not a picture" rather than empty.
    ValueSize = size;
    Modified = false;
    NormalSize();
    Present(!picture ? QByteArray() : size <= PictureHeadBytes ? head : link->GetBytes(), std::string());
    // This covers a judging done on the spot; a worker judging starts its decode when it ends.
    DecodeShown();
}

void TAlterImageDBViewForm::DropCandidate()
{
    Candidate = QByteArray();
    JudgeWanted = false;
}

void TAlterImageDBViewForm::ClearView()
{
    // Raised so that results of jobs still running for the cleared value are dropped.
    ++Generation;
    DropCandidate();
    Box->Clear();
    Box->setAccessibleDescription(QString());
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
    // Checked after the file is read but before the picture is shown, so a field that cannot be
    // modified changes nothing in the view.
    if (!LinkWritable())
        throw std::runtime_error("Field '" + DataLink->GetFieldName() + "' cannot be modified.");
    // A refused file judged on the spot throws from here; a file judged on the worker is reported
    // later and leaves Modified as it was.
    Present(bytes, fileName);
    NormalSize();
    DecodeShown();
}

void TAlterImageDBViewForm::SaveToField()
{
    // Without a loaded picture nothing is written, so a value shown as no picture keeps its bytes.
    if (!DataLink || !ImageLoaded)
        return;
    DataLink->Edit();
    DataLink->SetBytes(Bytes);
    Modified = false;
}

void TAlterImageDBViewForm::SaveToFile()
{
    if (!ImageLoaded) {
        // No picture shown (no picture, too large, empty): the value's bytes.
        SaveFieldToFile();
        return;
    }
    std::string fileName;
    if (!ChooseSaveFile(fileName, PictureFilter()))
        return;
    // Lowercased: "Photo.PNG" gives "png".
    const QByteArray extension = QFileInfo(ToQ(fileName)).suffix().toLower().toLatin1();
    // With no extension, or the picture's own format in either spelling, the bytes are written as
    // they are; for example, a JPEG saved as a.jpeg compares "jpg" with "jpg".
    if (extension.isEmpty() || SameFormat(extension) == SameFormat(Format)) {
        WriteFileBytes(fileName, Bytes);
    } else {
        const std::string unwritable = UnwritableFormatText(extension, Format);
        if (!unwritable.empty()) {
            // The user's choice of name, not a fault: nothing is written.
            TUserServices::Get().ShowMessage(unwritable, TMsgKind::Warning);
            return;
        }
        // Decoding the whole picture and encoding it may take long: done on
        // the picture thread, the file written there too, so that it is
        // written also when the view or the program closes meanwhile (the
        // thread is waited for at the end). The user is told when it is done.
        PictureWorker()->start([bytes = Bytes, limit = Limit, extension, fileName] {
            std::string error;
            try {
                WriteFileBytes(fileName, EncodePicture(bytes, limit, extension));
            } catch (const std::exception& e) {
                error = e.what();
            }
            // Posted to the application object rather than the view, so the outcome is reported
            // even after the view is gone; an encode or write error is rethrown inside RunGuarded
            // on the window's thread.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [error = std::move(error), fileName] {
                    RunGuarded([&] {
                        if (!error.empty())
                            throw std::runtime_error(error);
                        ShowSaved(fileName);
                    });
                },
                Qt::QueuedConnection);
        });
        return;
    }
    // A direct write is reported at once.
    ShowSaved(fileName);
}

void TAlterImageDBViewForm::ResetFit()
{
    // Both fit modes off and fit-to-window on: the state each fit button starts from before
    // setting its own mode.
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
    // Steps of 100 percent; the box clamps the scale.
    Box->SetScale(Box->Scale() + 100);
}

void TAlterImageDBViewForm::ZoomOut()
{
    Box->SetScale(Box->Scale() - 100);
}

QString TAlterImageDBViewForm::Note() const
{
    // A hidden label counts as no note, whatever text it still holds.
    return lblImageNote->isHidden() ? QString() : lblImageNote->text();
}
