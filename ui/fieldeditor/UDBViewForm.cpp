/*
 * Holds the shared file and field plumbing of the value views: file choice through the user
 * services, whole-file reads and atomic writes, and moving bytes between the field link and a
 * file. SaveToFile and LoadFromFile default to the field-based helpers; PostIfModified writes back
 * only when IsModified says so. Saving a value that the link does not hold streams it in 1 MiB
 * parts, and ReadValueOrHead fetches only a head when such a value exceeds the given limit, so a
 * large value is not loaded whole just to be shown or saved.
 */
#include "ui/fieldeditor/UDBViewForm.h"

#include "core/UFileErrors.h"
#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"
#include "core/UUserServices.h"
#include "core/UWholeFile.h"

#include <QFile>
#include <QLabel>

#include <algorithm>
#include <cstring>
#include <stdexcept>

TDBViewForm::TDBViewForm(QWidget* parent) : QWidget(parent)
{
}

QString TDBViewForm::GetFilter() const
{
    // Pipe-separated description and pattern pairs; a view with its own formats overrides this.
    return QStringLiteral("All (*.*)|*.*");
}

void TDBViewForm::SaveToFile()
{
    SaveFieldToFile();
}

void TDBViewForm::LoadFromFile()
{
    LoadFieldFromFile();
}

void TDBViewForm::PostIfModified()
{
    if (IsModified())
        SaveToField();
}

bool TDBViewForm::ChooseSaveFile(std::string& fileName, const QString& filter)
{
    return TUserServices::Get().ChooseSaveFile("Save As", FromQ(filter), std::string(), fileName);
}

bool TDBViewForm::ChooseOpenFile(std::string& fileName, const QString& filter)
{
    return TUserServices::Get().ChooseOpenFile("Open", FromQ(filter), fileName);
}

QByteArray TDBViewForm::ReadFileBytes(const std::string& fileName)
{
    QFile file(ToQ(fileName));
    // Open and read failures both raise with the file name and Qt's error text; without the
    // error() check, a failed readAll would pass as a short or empty file.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file \"" + fileName + "\". " + FromQ(file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Cannot read file \"" + fileName + "\". " + FromQ(file.errorString()));
    return bytes;
}

void TDBViewForm::WriteFileBytes(const std::string& fileName, const QByteArray& bytes)
{
    SaveFileAtomically(fileName, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), false);
}

void TDBViewForm::ShowSaved(const std::string& fileName)
{
    TUserServices::Get().ShowMessage("File " + fileName + " saved.");
}

bool TDBViewForm::SaveFieldToFile()
{
    // Without a link there is nothing to save, and false is returned just as for a cancelled
    // dialog.
    if (!DataLink)
        return false;
    std::string fileName;
    if (!ChooseSaveFile(fileName, GetFilter()))
        return false;
    WriteFieldToFile(fileName);
    ShowSaved(fileName);
    return true;
}

bool TDBViewForm::SaveBytesToFile(const QByteArray& bytes)
{
    std::string fileName;
    if (!ChooseSaveFile(fileName, GetFilter()))
        return false;
    WriteFileBytes(fileName, bytes);
    ShowSaved(fileName);
    return true;
}

QByteArray TDBViewForm::ReadValueOrHead(qint64 wholeLimit, qint64 headBytes, qint64& size) const
{
    // size is reset first so that every early return reports 0.
    size = 0;
    if (!DataLink)
        return QByteArray();
    // A value the link already holds comes back whole at any size; a negative size from the link
    // counts as 0. Example: with wholeLimit 1 MiB, a 5 MiB value not held returns ReadPart(0,
    // headBytes) with size 5 MiB, while a 500 KB value is read whole.
    if (!DataLink->HoldsValue()) {
        size = std::max<qint64>(0, DataLink->GetSize());
        if (size > wholeLimit)
            return DataLink->ReadPart(0, headBytes);
    }
    const QByteArray bytes = DataLink->GetBytes();
    // size is taken again from the bytes read, so it matches the array returned.
    size = bytes.size();
    return bytes;
}

void TDBViewForm::WriteFieldToFile(const std::string& fileName)
{
    // A NULL value, or one the link holds, is written in one go from GetBytes.
    if (DataLink->IsNull() || DataLink->HoldsValue()) {
        WriteFileBytes(fileName, DataLink->GetBytes());
        return;
    }
    // By parts: a large value that no view holds is not read whole for it.
    const qint64 size = DataLink->GetSize();
    SaveFileAtomically(
        fileName,
        [&](TWholeFile& file) {
            // Example: a 2.5 MiB value is read as parts of 1 MiB, 1 MiB and 0.5 MiB at offsets 0,
            // 1 MiB and 2 MiB.
            constexpr qint64 PartSize = 1 << 20;
            for (qint64 offset = 0; offset < size; offset += PartSize) {
                const QByteArray part = DataLink->ReadPart(offset, std::min(PartSize, size - offset));
                // A short part means the value shrank while the loop ran; raising stops the write
                // with the file name in the message.
                if (part.size() != std::min(PartSize, size - offset))
                    throw std::runtime_error(FileWriteErrorText(fileName, "the value changed while it was written"));
                // Write returns an errno-style code, which strerror turns into text; 0 means the
                // part was written.
                if (const int error = file.Write(std::string_view(part.constData(), static_cast<size_t>(part.size())));
                    error != 0)
                    throw std::runtime_error(FileWriteErrorText(fileName, std::strerror(error)));
            }
        },
        false);
}

bool TDBViewForm::LoadFieldFromFile()
{
    if (!DataLink)
        return false;
    std::string fileName;
    if (!ChooseOpenFile(fileName, GetFilter()))
        return false;
    const QByteArray bytes = ReadFileBytes(fileName);
    // The file is read in full before Edit, so a read failure leaves the record out of the edit
    // state.
    DataLink->Edit();
    DataLink->SetBytes(bytes);
    return true;
}

bool TDBViewForm::SaveTextToFile(const QString& text)
{
    QString lines = text;
    // Example: "a\nb" is saved as "a\r\nb\r\n"; empty text stays empty and is saved as zero bytes.
    if (!lines.isEmpty() && !lines.endsWith(QLatin1Char('\n')))
        lines.append(QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return SaveBytesToFile(lines.toUtf8());
}

QString TDBViewForm::ShownNote() const
{
    // Returns the text of the first marked, non-empty label that would show if this view were
    // shown; isVisibleTo ignores whether the view itself is on screen.
    for (const QLabel* label : findChildren<QLabel*>())
        if (label->property(ViewNoteProperty).toBool() && label->isVisibleTo(this) && !label->text().isEmpty())
            return label->text();
    return QString();
}
