/*
 * Shows an RTF field in a rich-text editor and reads it with TRtfReader in steps while the event
 * loop keeps running. LoadRtf handles empty and oversized values at once; otherwise it builds a
 * detached document and runs ReadStep once. If that step does not finish the reading, a
 * zero-interval timer repeats ReadStep until it does. The read document then goes into the editor,
 * or the value is shown as plain text. ShowState sets the note and read-only state and clears the
 * modified flags; Parsed and Editable record what was shown, and only an editable document is
 * written back through WriteRtf.
 */
#include "ui/views/USimpleRichDBViewForm.h"

#include "ui/common/UReadableText.h"
#include "ui/views/UExactText.h"
#include "ui/viewparts/URtfListMarker.h"
#include "ui/viewparts/URtfReader.h"
#include "ui/viewparts/URtfWriter.h"
#include "ui/viewparts/UTabLeaders.h"
#include "ui/views/UViewNote.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The rich-text editor, with the tab leaders the layout leaves out drawn
// over the text. What the user types or pastes into a list's number or
// bullet goes after it, in the paragraph's own format.
class TRichMemoEdit : public QTextEdit {
public:
    using QTextEdit::QTextEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // Only printable characters or surrogate halves move the cursor out of a list marker;
        // arrows, Backspace and other keys pass through unchanged.
        if (!text.isEmpty() && (text.front().isPrint() || text.front().isSurrogate()))
            KeepTextOutOfListMarker();
        QTextEdit::keyPressEvent(event);
    }

    void inputMethodEvent(QInputMethodEvent* event) override
    {
        // Only committed input counts; preedit text alone does not move the cursor.
        if (!event->commitString().isEmpty())
            KeepTextOutOfListMarker();
        QTextEdit::inputMethodEvent(event);
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        KeepTextOutOfListMarker();
        QTextEdit::insertFromMimeData(source);
    }

    void paintEvent(QPaintEvent* event) override
    {
        QTextEdit::paintEvent(event);
        QPainter painter(viewport());
        const QPointF offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        // The leaders are painted after the text in document coordinates: the painter shifts back
        // by the scroll offset, and the dirty rectangle shifts forward by it.
        painter.translate(-offset);
        painter.setPen(viewport()->palette().color(QPalette::Text));
        PaintTabLeaders(painter, *document(), QRectF(event->rect()).translated(offset));
    }

private:
    void KeepTextOutOfListMarker()
    {
        // A read-only editor is left alone.
        if (isReadOnly())
            return;
        QTextCursor cursor = textCursor();
        // The cursor is replaced only when PlaceAfterListMarker moved it.
        if (PlaceAfterListMarker(cursor))
            setTextCursor(cursor);
    }
};
}

TSimpleRichDBViewForm::TSimpleRichDBViewForm(QWidget* parent) : TDBViewForm(parent)
{
    setWindowTitle(QStringLiteral("Rich"));
    TheRichMemo = new TRichMemoEdit(this);
    TheRichMemo->setObjectName(QStringLiteral("TheRichMemo"));
    TheRichMemo->setAcceptRichText(true);
    TheRichMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TheRichMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TheRichMemo->setAccessibleName(QStringLiteral("Rich text"));
    Note = new TViewNote(this);
    ReadTimer = new QTimer(this);
    // A zero interval fires on each turn of the event loop, so ReadStep runs once per turn.
    ReadTimer->setInterval(0);
    connect(ReadTimer, &QTimer::timeout, this, [this] { ReadStep(); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Note);
    layout->addWidget(TheRichMemo);
}

QString TSimpleRichDBViewForm::GetFilter() const
{
    return QStringLiteral("Rich text file (*.rtf)|*.rtf|Txet file (*.txt)|*.txt|All (*.*)|*.*");
}

namespace {
// "a, b and c".
QString JoinInWords(const QStringList& items)
{
    // Zero items give an empty string and one item gives itself; {a, b, c} gives "a, b" + " and "
    // + "c".
    if (items.size() <= 1)
        return items.join(QString());
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.last();
}
}

void TSimpleRichDBViewForm::LoadRtf()
{
    // Any reading still in progress is abandoned first.
    StopReading();
    // A value above the limit is not read at all.
    qint64 size = 0;
    const QByteArray bytes = ReadValueOrHead(RichTextLimit, 0, size);
    Parsed = true;
    Editable = false;
    if (size == 0) {
        // A new document, as a read one gets: nothing of the one shown
        // before (its settings, its cursor's format) is kept.
        ShowDocument(NewDocument());
        Editable = true;
        ShowState(QString());
        return;
    }
    // Parsed turns false; Editable stays false, so the empty editor is read-only under the size
    // note.
    if (size > RichTextLimit) {
        TheRichMemo->document()->clear();
        Parsed = false;
        ShowState(QStringLiteral("The value (%1) is larger than the Rich view shows (%2 at most); "
                                 "the Text and Hex views show it.")
                      .arg(SizeText(size), SizeText(RichTextLimit)));
        return;
    }
    // The document is read apart from the editor, which would lay out every
    // step, and handed to it when complete.
    ReadingDocument = NewDocument();
    Reader = std::make_unique<TRtfReader>(bytes, *ReadingDocument);
    ReadingSize = bytes.size();
    // A small document finishes in the first step and is shown at once with no progress note.
    // Otherwise the editor is emptied, the progress note is shown and the timer takes over.
    if (!ReadStep()) {
        TheRichMemo->document()->clear();
        ShowState(ReadingNote());
        ReadTimer->start();
    }
}

QString TSimpleRichDBViewForm::ReadingNote() const
{
    return QStringLiteral("Reading the document: %1 of %2...")
        .arg(SizeText(Reader ? Reader->Position() : 0), SizeText(ReadingSize));
}

bool TSimpleRichDBViewForm::ReadStep()
{
    // With no reader, nothing is being read, which counts as done.
    if (!Reader)
        return true;
    // Each step reads up to ReadStepSize bytes, so a 200 KiB value takes four steps: 64, 64, 64
    // and 8 KiB.
    if (!Reader->Step(ReadStepSize)) {
        // The progress note is refreshed only once progress is in view, with a note visible or the
        // timer running.
        if (Note->isVisible() || ReadTimer->isActive())
            Note->ShowNote(ReadingNote());
        return false;
    }
    ReadTimer->stop();
    QString note;
    if (Reader->Failed()) {
        Parsed = false;
        // The bytes are read from the link again; part holds at most PlainTextPart of them,
        // decoded as UTF-8.
        const QByteArray bytes = DataLink ? DataLink->GetBytes() : QByteArray();
        const QByteArray part = LeadingPart(bytes, PlainTextPart);
        TheRichMemo->setPlainText(QString::fromUtf8(part));
        // The reader's message is fitted into the note: a final period is dropped and its first
        // letter lowered.
        QString why = Reader->Error();
        if (why.endsWith(QLatin1Char('.')))
            why.chop(1);
        if (!why.isEmpty())
            why[0] = why[0].toLower();
        // Bytes beginning with "{\rtf" get the reader's reason, others are just called no rich
        // text; a cut part adds "(the first … of …)" with both sizes.
        note = (bytes.startsWith("{\\rtf") ? QStringLiteral("The value is no readable rich text (%1)").arg(why)
                                           : QStringLiteral("The value is no rich text")) +
               QStringLiteral(": shown as plain text%1, read-only; ")
                   .arg(part.size() < bytes.size() ? QStringLiteral(" (the first %1 of %2)")
                                                         .arg(SizeText(part.size()), SizeText(bytes.size()))
                                                   : QString()) +
               WhoEditsText(bytes, windowTitle());
        // The read document is never shown, so it is deleted here.
        delete ReadingDocument;
    } else {
        // The editor takes over the read document; ReadingDocument is only cleared below.
        ShowDocument(ReadingDocument);
        const QStringList dropped = Reader->Dropped();
        // Anything the reader dropped keeps the document read-only; only a complete reading makes
        // it editable.
        if (!dropped.isEmpty())
            note = QStringLiteral("The document holds %1, which the Rich view does not keep: read-only here; ")
                       .arg(JoinInWords(dropped)) +
                   WhoEditsText(DataLink ? DataLink->GetBytes() : QByteArray(), windowTitle());
        else
            Editable = true;
    }
    // Both are reset after every finished reading, which ends IsReading.
    ReadingDocument = nullptr;
    Reader.reset();
    ShowState(note);
    return true;
}

void TSimpleRichDBViewForm::StopReading()
{
    // Also called when nothing is being read; deleting a null ReadingDocument does nothing.
    ReadTimer->stop();
    Reader.reset();
    delete ReadingDocument;
    ReadingDocument = nullptr;
}

QTextDocument* TSimpleRichDBViewForm::NewDocument() const
{
    // Parented to the editor and given the font of the editor's current document.
    auto* document = new QTextDocument(TheRichMemo);
    document->setDefaultFont(TheRichMemo->document()->defaultFont());
    return document;
}

void TSimpleRichDBViewForm::ShowDocument(QTextDocument* document)
{
    // The editor deletes the document it owned before.
    TheRichMemo->setDocument(document);
    // The editor's cursor keeps the format it had in the document before; a
    // new one types in the format of the text it stands at.
    TheRichMemo->setTextCursor(QTextCursor(document));
}

void TSimpleRichDBViewForm::ShowState(const QString& note)
{
    if (note.isEmpty())
        Note->HideNote();
    else
        Note->ShowNote(note);
    // The editor is read-only unless the document is editable and the link writable.
    SetReadOnlyReadable(TheRichMemo, !Editable || !LinkWritable());
    TheRichMemo->document()->setModified(false);
    Modified = false;
}

QString TSimpleRichDBViewForm::NoteText() const
{
    return Note->Text();
}

void TSimpleRichDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    LoadRtf();
}

bool TSimpleRichDBViewForm::IsModified() const
{
    // Counts only an editable, writable document whose flag is set; ShowState clears that flag
    // after each load.
    return DataLink && Editable && !TheRichMemo->isReadOnly() && TheRichMemo->document()->isModified();
}

void TSimpleRichDBViewForm::SaveToField()
{
    if (!DataLink || !Editable)
        return;
    DataLink->Edit();
    // The whole document is written as new RTF, not patched into the old bytes.
    DataLink->SetBytes(WriteRtf(*TheRichMemo->document()));
    TheRichMemo->document()->setModified(false);
}

TSimpleRichDBViewForm::~TSimpleRichDBViewForm()
{
    // Stops the timer and the reader before the form goes.
    StopReading();
}

void TSimpleRichDBViewForm::ClearView()
{
    StopReading();
    TheRichMemo->clear();
    TheRichMemo->document()->setModified(false);
    Note->HideNote();
    // With Editable false, a cleared view is neither modified nor written to the field.
    Editable = false;
}

void TSimpleRichDBViewForm::SaveToFile()
{
    // The document as the user changed it; else the value's own bytes.
    if (IsModified())
        SaveBytesToFile(WriteRtf(*TheRichMemo->document()));
    else
        SaveFieldToFile();
}

void TSimpleRichDBViewForm::LoadFromFile()
{
    // The field then holds the file's own bytes; the view only shows them.
    if (LoadFieldFromFile())
        LoadRtf();
}
