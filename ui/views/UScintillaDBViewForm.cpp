/*
 * Base form for the source-editor views: a QsciScintilla with the lexer it is given, a note bar
 * above it and its own Modified flag. When PlanTextShowing finds the value exact, ShowValue puts
 * the bytes straight into Scintilla and reads them back through EditorBytes to check the round
 * trip. SaveToField and SaveToFile write the bytes EditorBytes returns. While Loading is set, the
 * textChanged handler does not mark the view modified.
 */
#include "ui/views/UScintillaDBViewForm.h"

#include "ui/common/USqlEditor.h"
#include "ui/views/UExactText.h"
#include "ui/views/UQsci.h"
#include "ui/views/UViewNote.h"

#include <QFontInfo>
#include <QVBoxLayout>

TScintillaDBViewForm::TScintillaDBViewForm(const QString& caption, const QString& editorName, QsciLexer* lexer,
                                           QWidget* parent)
    : TDBViewForm(parent)
{
    setWindowTitle(caption);
    SynEdit = new QsciScintilla(this);
    SynEdit->setObjectName(editorName);
    SynEdit->setAccessibleName(caption);
    QFont font(QStringLiteral("Courier New"), 10);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // Parented to the editor, the lexer goes with it; one fixed font serves the lexer's styles and
    // the editor.
    lexer->setParent(SynEdit);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    SynEdit->setLexer(lexer);
    SynEdit->setFont(font);
    SynEdit->setUtf8(true);
    SynEdit->setMarginType(0, QsciScintilla::NumberMargin);
    SynEdit->setMarginWidth(0, 57);
    SynEdit->setMarginLineNumbers(0, true);
    // Escape belongs to the window (it closes the editor), not to the editor.
    PassEscapeToWindow(SynEdit);
    LetTabMoveFocus(SynEdit);
    Note = new TViewNote(this);
    connect(Note, &TViewNote::ShowAllRequested, this, [this] { ShowValue(true); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Note);
    layout->addWidget(SynEdit);
    // Any change of the text marks the view modified, except while Loading is set by ShowValue or
    // ClearView.
    connect(SynEdit, &QsciScintilla::textChanged, this, [this] {
        if (!Loading)
            Modified = true;
    });
}

void TScintillaDBViewForm::ReloadFromField()
{
    ShowValue(false);
}

void TScintillaDBViewForm::ShowValue(bool showAll)
{
    // A large value is read only as far as its part in sight.
    qint64 size = 0;
    const QByteArray bytes = ReadValueOrHead(showAll ? ShowAllLimit : WholeTextLimit, TextHeadBytes, size);
    TTextShowing showing = PlanTextShowing(bytes, showAll, windowTitle(), true, size);
    Loading = true;
    // Made writable first so the text can be replaced; the final read-only state is set once the
    // text is in.
    SynEdit->setReadOnly(false);
    // The EOL mode follows the value's line end, e.g. "\r\n" gives EolWindows, so new lines get
    // that end.
    SynEdit->setEolMode(showing.LineBreak == "\r\n" ? QsciScintilla::EolWindows
                        : showing.LineBreak == "\r" ? QsciScintilla::EolMac
                                                    : QsciScintilla::EolUnix);
    if (showing.Exact) {
        // The bytes themselves, so that no conversion touches them.
        SynEdit->SendScintilla(QsciScintillaBase::SCI_SETTEXT, uintptr_t(0), bytes.constData());
        // Emptying the undo buffer keeps undo from going back to the text shown before.
        SynEdit->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    } else {
        SynEdit->setText(showing.Text);
    }
    Exact = showing.Exact;
    // The bytes read back must be exactly the bytes loaded; otherwise the view falls back to
    // read-only with the cannot-keep note.
    if (Exact && EditorBytes() != bytes) {
        Exact = false;
        showing.Note = ReadOnlyTextNote(CannotKeepProblem(windowTitle()), windowTitle(), bytes);
    }
    if (showing.Note.isEmpty())
        Note->HideNote();
    else
        Note->ShowNote(showing.Note, showing.OfferShowAll);
    // Read-only when the text is inexact or the link cannot be written.
    SynEdit->setReadOnly(!Exact || !LinkWritable());
    SynEdit->setModified(false);
    Loading = false;
    // Cleared so that the load itself never counts as a change.
    Modified = false;
}

QByteArray TScintillaDBViewForm::EditorBytes() const
{
    const long length = SynEdit->SendScintilla(QsciScintillaBase::SCI_GETTEXTLENGTH);
    // SCI_GETTEXT takes a buffer size that counts the closing NUL, hence length + 1; the truncate
    // drops that NUL.
    QByteArray bytes(length + 1, '\0');
    SynEdit->SendScintilla(QsciScintillaBase::SCI_GETTEXT, static_cast<unsigned long>(length + 1),
                           static_cast<void*>(bytes.data()));
    bytes.truncate(length);
    return bytes;
}

QString TScintillaDBViewForm::NoteText() const
{
    return Note->Text();
}

void TScintillaDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    ReloadFromField();
}

bool TScintillaDBViewForm::IsModified() const
{
    // Only an exact, writable, linked view reports changes.
    return Modified && Exact && DataLink && !SynEdit->isReadOnly();
}

void TScintillaDBViewForm::SaveToField()
{
    if (!DataLink || !Exact)
        return;
    DataLink->Edit();
    DataLink->SetBytes(EditorBytes());
    Modified = false;
}

void TScintillaDBViewForm::ClearView()
{
    // Raised so that clearing the editor does not mark the view modified.
    Loading = true;
    SynEdit->setReadOnly(false);
    SynEdit->clear();
    Loading = false;
    Modified = false;
    Exact = false;
    Note->HideNote();
}

void TScintillaDBViewForm::SaveToFile()
{
    if (!DataLink)
        return;
    // An inexact or partial view saves the field's own bytes, not the converted text in sight.
    if (!Exact) {
        SaveFieldToFile();
        return;
    }
    // The bytes in sight, the user's changes included: they are the value's
    // own bytes where the user did not type.
    SaveBytesToFile(EditorBytes());
}

void TScintillaDBViewForm::LoadFromFile()
{
    if (LoadFieldFromFile())
        ReloadFromField();
}
