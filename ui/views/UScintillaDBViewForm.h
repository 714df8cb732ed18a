#pragma once
// The common part of the XML and JSON views: the field as UTF-8 text in a
// source editor with a highlighter (fixed font, line-number gutter of 57
// pixels). Every change of the text marks the view modified; read-only when
// the link or the field is. The value is written back byte for byte except
// where the user typed: each line keeps its own line end (new lines get the
// value's first kind). A value that is no exact UTF-8 text (invalid bytes,
// NUL) is read-only with a note saying that no view edits it; a large one shows its
// first part, read-only, until the user asks for all. Escape is left to the
// window, so that it closes the editor.
#include "ui/fieldeditor/UDBViewForm.h"

class QsciLexer;
class QsciScintilla;
class TViewNote;

class TScintillaDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    bool IsModified() const override;
    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    // The text in sight as its bytes when the editor holds the whole value
    // exactly; any other value byte for byte.
    void SaveToFile() override;
    // The file's bytes go into the field as they are; the editor shows them.
    void LoadFromFile() override;
    QsciScintilla* Editor() const { return SynEdit; }
    // The note above the editor; empty when none is shown.
    QString NoteText() const;
    // Loads the value again; showAll loads a large one whole.
    void ShowValue(bool showAll);

protected:
    TScintillaDBViewForm(const QString& caption, const QString& editorName, QsciLexer* lexer, QWidget* parent);
    void ReloadFromField();
    QByteArray EditorBytes() const;

    QsciScintilla* SynEdit;
    TViewNote* Note;
    bool Loading = false;
    // The editor holds the whole value exactly (it may be written back).
    bool Exact = false;
};
