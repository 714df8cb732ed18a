#pragma once
// The rich-text view ("Rich"): the field's bytes read as RTF into an editor.
// It counts as modified only when the document really changed, and writes
// RTF back then. It never writes back a document it cannot keep: a value
// that is no readable RTF is shown as plain text (its first part when
// large), and a document holding what the reader does not keep (tables,
// pictures, fields, control words it does not know, ...) is shown as far as
// it is read; both read-only, with a one-line note naming the view that edits
// the source (or saying that none does). A value
// above RichTextLimit is not laid out at all (a note names its size and the
// views that show it). A document is read in steps of ReadStepSize bytes with
// the event loop running (read-only, a note tells the progress) and shown
// when complete. Read-only also when the link or the field is. Text typed
// or pasted into a list's number or bullet goes after it (URtfListMarker.h).
#include "ui/fieldeditor/UDBViewForm.h"

#include <memory>

class QTextDocument;
class QTextEdit;
class QTimer;
class TRtfReader;
class TViewNote;

class TSimpleRichDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TSimpleRichDBViewForm(QWidget* parent = nullptr);
    ~TSimpleRichDBViewForm() override;

    QString GetFilter() const override;
    bool IsModified() const override;
    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    // The document as RTF when the user changed it; else the value's bytes.
    void SaveToFile() override;
    void LoadFromFile() override;
    // False when the value was shown as plain text.
    bool IsRichText() const { return Parsed; }
    // True when the document holds the whole value and may be written back.
    bool IsEditable() const { return Editable; }
    QTextEdit* RichMemo() const { return TheRichMemo; }
    // The note above the document; empty when none is shown.
    QString NoteText() const;

    // True while a document is being read.
    bool IsReading() const { return Reader != nullptr; }

    // The largest value laid out as rich text.
    static constexpr qsizetype RichTextLimit = 16 * 1024 * 1024;
    // The bytes read between two turns of the event loop.
    static constexpr qsizetype ReadStepSize = 64 * 1024;
    // The part of a value shown as plain text when it is no rich text.
    static constexpr qsizetype PlainTextPart = 64 * 1024;

private:
    void LoadRtf();
    // One step of the reading; true when the reading is over.
    bool ReadStep();
    void StopReading();
    QString ReadingNote() const;
    // The note (none when empty), read-only state and modified flags.
    void ShowState(const QString& note);
    // An empty document in the editor's font, and one put into the editor.
    QTextDocument* NewDocument() const;
    void ShowDocument(QTextDocument* document);

    QTextEdit* TheRichMemo;
    TViewNote* Note;
    bool Parsed = true;
    bool Editable = false;
    std::unique_ptr<TRtfReader> Reader;
    QTextDocument* ReadingDocument = nullptr;
    qsizetype ReadingSize = 0;
    QTimer* ReadTimer;
};
