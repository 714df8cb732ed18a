#pragma once
// The common base of the large-object views: one field value of the current
// record shown in one presentation, changed by the user, loaded from or
// saved to a file. The editor window calls the views only through these
// operations.
//
// Life of a view: SetDataLink loads the value, the user edits, and
// PostIfModified writes a change into the field (the cursor goes into the
// edit state); ClearView lets go of the value. File dialogs and messages go
// through TUserServices. A cancelled dialog, or a file that cannot be read,
// changes nothing; errors raise std::runtime_error.
#include "ui/fieldeditor/UFieldLink.h"

#include <QWidget>

#include <string>

class QAction;

// The property that marks the label of a view's note (why the value is shown
// as it is), which the field editor reads out when the view comes up.
inline constexpr const char* ViewNoteProperty = "quillaryViewNote";

class TDBViewForm : public QWidget {
    Q_OBJECT
public:
    explicit TDBViewForm(QWidget* parent = nullptr);

    // The filter of the file dialogs ("description|pattern|...").
    virtual QString GetFilter() const;
    virtual bool IsModified() const { return Modified; }
    // Writes the view's change into the field.
    virtual void SaveToField() {}
    // Binds the view and loads the field's value.
    virtual void SetDataLink(TFieldLink* link) { DataLink = link; }
    virtual void ClearView() {}
    virtual void SaveToFile();
    virtual void LoadFromFile();
    virtual void ChangeFont() {}

    void PostIfModified();
    // The text of the note the view shows, or empty.
    QString ShownNote() const;
    TFieldLink* GetDataLink() const { return DataLink; }
    // The view's search commands; none by default.
    virtual QAction* FindAction() const { return nullptr; }
    virtual QAction* FindNextAction() const { return nullptr; }
    virtual QAction* ReplaceAction() const { return nullptr; }

protected:
    // The save dialog; false when cancelled.
    bool ChooseSaveFile(std::string& fileName, const QString& filter);
    bool ChooseOpenFile(std::string& fileName, const QString& filter);
    static QByteArray ReadFileBytes(const std::string& fileName);
    static void WriteFileBytes(const std::string& fileName, const QByteArray& bytes);
    static void ShowSaved(const std::string& fileName);

    // The field's bytes to a file, with "File <name> saved.".
    bool SaveFieldToFile();
    // Bytes the view holds (the value as the user changed it) to a file,
    // with "File <name> saved.".
    bool SaveBytesToFile(const QByteArray& bytes);
    // The field's bytes to a file, read by parts unless the link holds the
    // whole value already.
    void WriteFieldToFile(const std::string& fileName);
    // A file's bytes into the field (edit state); false when cancelled.
    bool LoadFieldFromFile();
    // A text whose line ends are "\n" to a file as UTF-8, every line
    // followed by CR LF; no other character is changed.
    bool SaveTextToFile(const QString& text);

    bool LinkWritable() const { return DataLink && DataLink->CanWrite(); }
    // The value whole when it is at most wholeLimit bytes (or the link holds
    // it already), else only its first headBytes, read by parts; size gets
    // the value's size (0 for NULL or without a link).
    QByteArray ReadValueOrHead(qint64 wholeLimit, qint64 headBytes, qint64& size) const;

    TFieldLink* DataLink = nullptr;
    bool Modified = false;
};
