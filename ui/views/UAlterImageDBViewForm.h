#pragma once
// The picture view ("Image"): the field's bytes decoded as a picture in any
// format the installed image readers know. The original bytes are kept:
// storing a picture loaded from a file writes that file's bytes, never a
// re-encoded copy. Fit height, fit width, normal size, zoom in and out
// (100 percent steps, clamped as UImageScale.h says). The picture is
// decoded at the size shown, and a large one only in the part in sight
// (UImageBox.h, UPictureDecoder.h), again when the scale or the part
// changes; one larger than conf.ini's "ImageMemoryLimit" (or past an SVG's
// bounds, USvgSanitizer.h) is not decoded: a note names the bound. A raster
// picture of at most TImageBox::MaxWholePixels (full size) is decoded at
// once, on the spot; a larger one, and every SVG, is decoded on the
// picture thread (one for every image view), the box saying "Decoding the
// picture..." (or showing the pixels it had) meanwhile, and in a box not
// yet shown only once the box has its size (once per showing). A value that takes more than a few milliseconds
// to judge (PictureNeedsWorker) is judged on that thread too, the window
// answering meanwhile; a file so judged and refused gets its message once
// judged, and the picture shown before comes back.
#include "ui/fieldeditor/UDBViewForm.h"
#include "ui/viewparts/UPictureDecoder.h"

#include <functional>
#include <memory>
#include <string>

class QLabel;
class QToolBar;
class QToolButton;
class TImageBox;

class TAlterImageDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TAlterImageDBViewForm(QWidget* parent = nullptr);
    ~TAlterImageDBViewForm() override;

    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    // Saves the picture: its own bytes when the file's extension names its
    // format (or none), else encoded in the format of the extension on the
    // picture thread, the file written and announced when done; an
    // extension no picture writer knows gets a message naming those that
    // can be written, and no file. Without a picture shown, the value's
    // bytes as they are.
    void SaveToFile() override;
    void LoadFromFile() override;

    bool IsImageLoaded() const { return ImageLoaded; }
    TImageBox* ImageBox() const { return Box; }
    const QByteArray& ImageBytes() const { return Bytes; }
    // The one-line note over the picture: why the value shows none (no
    // picture, empty, NULL, too large, unreadable pixels); empty when none.
    QString Note() const;
    void ResetFit();
    void FitHeight();
    void FitWidth();
    void NormalSize();
    void ZoomIn();
    void ZoomOut();

    // "All pictures (*.png;...)|*.png;...|All (*.*)|*.*" of the readers.
    static QString PictureFilter();

private:
    struct TWorkerMailbox;

    // Shows bytes (from the field, or the file named) once judged: on the
    // spot when that is quick (a refused file then raises), else on the
    // worker.
    void Present(const QByteArray& bytes, const std::string& fileName);
    void Judged(const TDecodedPicture& probe, const QByteArray& bytes, const std::string& fileName, qint64 limit,
                int generation, bool fromWorker);
    void StartJudging();
    void DropCandidate();
    void DecodeAt(QRect region, QSize size);
    void Decoded(const TDecodedPicture& picture, int generation);
    // Runs job on the picture thread and done with its result on the
    // window's thread, unless the view is gone by then.
    void RunOnWorker(std::function<TDecodedPicture()> job, std::function<void(const TDecodedPicture&)> done);
    // Decodes now what the box asks for, unless it should wait for its size.
    void DecodeShown();
    void ShowNote(const QString& text);

    TImageBox* Box;
    QToolBar* tlbImage;
    QLabel* lblImageNote;
    qint64 Limit = 0;
    QByteArray Bytes;
    QByteArray Format;
    QSize FullSize;
    bool ImageLoaded = false;
    qint64 ValueSize = 0;  // the field value's size, for the note on a value shown as no picture
    // The value shown that waits to be judged on the worker (JudgeWanted:
    // while another job runs); dropped when another value is shown.
    QByteArray Candidate;
    std::string CandidateFile;
    qint64 CandidateLimit = 0;
    // The picture thread's jobs, one at a time for the view. Generation counts
    // the values shown, so that a result for one no longer shown is
    // dropped; when a job ends, the box is asked whether it still waits.
    std::shared_ptr<TWorkerMailbox> Mailbox;
    bool Busy = false;
    bool JudgeWanted = false;
    int Generation = 0;
};
