#pragma once
// The picture view ("Image"): the field's bytes decoded as a picture in any
// format the installed image readers know. The original bytes are kept:
// storing a picture loaded from a file writes that file's bytes, never a
// re-encoded copy. Fit height, fit width, normal size, zoom in and out
// (100 percent steps, clamped as UImageScale.h says). The picture is
// decoded at the size shown, and a large one only in the part in sight
// (UImageBox.h, UPictureDecoder.h), again when the scale or the part
// changes; one larger than conf.ini's "ImageMemoryLimit" is not decoded:
// a note gives its size. A picture of at most TImageBox::MaxWholePixels
// (full size) is decoded at once, on the spot; a larger one is decoded on a
// worker thread, the box saying "Decoding the picture..." (or showing the
// pixels it had) meanwhile, and in a box not yet shown only once the box
// has its size (once per showing).
#include "ui/fieldeditor/UDBViewForm.h"
#include "ui/viewparts/UPictureDecoder.h"

#include <thread>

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
    // format (or none), else encoded in the format of the extension; an
    // extension no picture writer knows gets a message naming those that
    // can be written, and no file.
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
    TPictureStatus ShowBytes(const QByteArray& bytes, QSize* fullSize);
    void DecodeAt(QRect region, QSize size);
    void Decoded(const TDecodedPicture& picture, int generation, bool fromWorker);
    // Decodes now what the box asks for, unless it should wait for its size.
    void DecodeShown();
    void ShowNote(const QString& text);

    TImageBox* Box;
    QToolBar* tlbImage;
    QLabel* lblImageNote;
    qint64 Limit = 0;
    QByteArray Bytes;
    QByteArray Format;
    bool ImageLoaded = false;
    // The worker decoding a large picture; one at a time. Generation counts
    // the pictures shown, so that a result for one no longer shown is
    // dropped; Asked tells that the box asked again meanwhile.
    std::thread Worker;
    bool Busy = false;
    bool Asked = false;
    int Generation = 0;
};
