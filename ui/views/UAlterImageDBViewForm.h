#pragma once
// The picture view ("Image"): the field's bytes decoded as a picture in any
// format the installed image readers know. The original bytes are kept:
// storing a picture loaded from a file writes that file's bytes, never a
// re-encoded copy. Fit height, fit width, normal size, zoom in and out
// (100 percent steps, clamped as UImageScale.h says).
#include "ui/fieldeditor/UDBViewForm.h"

class QToolBar;
class QToolButton;
class TImageBox;

class TAlterImageDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TAlterImageDBViewForm(QWidget* parent = nullptr);

    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    // Saves the picture: its own bytes when the file's extension names its
    // format (or none), else encoded in the format of the extension.
    void SaveToFile() override;
    void LoadFromFile() override;

    bool IsImageLoaded() const { return ImageLoaded; }
    TImageBox* ImageBox() const { return Box; }
    const QByteArray& ImageBytes() const { return Bytes; }
    void ResetFit();
    void FitHeight();
    void FitWidth();
    void NormalSize();
    void ZoomIn();
    void ZoomOut();

    // "All pictures (*.png;...)|*.png;...|All (*.*)|*.*" of the readers.
    static QString PictureFilter();

private:
    bool ShowBytes(const QByteArray& bytes);

    TImageBox* Box;
    QToolBar* tlbImage;
    QByteArray Bytes;
    QByteArray Format;
    bool ImageLoaded = false;
};
