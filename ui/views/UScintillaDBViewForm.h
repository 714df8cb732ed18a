#pragma once
// The common part of the XML and JSON views: the field as UTF-8 text in a
// source editor with a highlighter (fixed font, line-number gutter of 57
// pixels). Every change of the text marks the view modified; read-only when
// the link or the field is.
#include "ui/fieldeditor/UDBViewForm.h"

class QsciLexer;
class QsciScintilla;

class TScintillaDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    bool IsModified() const override;
    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    // The file's bytes go into the field as they are; the editor shows them.
    void LoadFromFile() override;
    QsciScintilla* Editor() const { return SynEdit; }

protected:
    TScintillaDBViewForm(const QString& caption, const QString& editorName, QsciLexer* lexer, QWidget* parent);
    void ReloadFromField();

    QsciScintilla* SynEdit;
    bool Loading = false;
};
