#pragma once
// The plain-text view ("Text"): the field as UTF-8 text in a memo with both
// scroll bars, find / find next / replace, and a font kept in the settings
// under "Font". Written back byte for byte, with the value's own line end:
// a value the editor cannot show exactly (not UTF-8, NUL bytes, mixed line
// ends) is read-only with a note naming the view that edits it (or saying
// that none does), and a large one shows its first part, read-only, until
// the user asks for all of it.
#include "ui/fieldeditor/UDBViewForm.h"

class QPlainTextEdit;
class TSearchDialog;
class TViewNote;

class TMemoDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TMemoDBViewForm(QWidget* parent = nullptr);

    QString GetFilter() const override;
    bool IsModified() const override;
    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    // Saves the text in sight, lines followed by CR LF, when it is the whole
    // value exactly; any other value byte for byte.
    void SaveToFile() override;
    // Stores the file's bytes unchanged.
    void LoadFromFile() override;
    void ChangeFont() override;
    QAction* FindAction() const override { return SearchFind1; }
    QAction* FindNextAction() const override { return SearchFindNext1; }
    QAction* ReplaceAction() const override { return SearchReplace1; }

    // Searches downwards from the caret and selects the match.
    bool FindNext(const QString& text, bool matchCase);
    // Replaces the selection when it is the text, then finds the next one.
    bool ReplaceNext(const QString& text, const QString& replacement, bool matchCase);
    int ReplaceAll(const QString& text, const QString& replacement, bool matchCase);
    QPlainTextEdit* Memo() const { return DBMemo; }
    // The note above the text; empty when none is shown.
    QString NoteText() const;
    // Loads the value again; showAll loads a large one whole.
    void LoadValue(bool showAll = false);

    // Tab stops stand every TabColumns columns of the editor's font.
    static constexpr int TabColumns = 8;

private:
    void ApplyFont(const std::string& fontText);
    void SetTabColumns();
    void OpenSearch(bool replace);
    void SearchFindNext();

    QPlainTextEdit* DBMemo;
    QAction* SearchFind1;
    QAction* SearchFindNext1;
    QAction* SearchReplace1;
    TSearchDialog* SearchDialog = nullptr;
    QString LastSearch;
    bool LastMatchCase = false;
    TViewNote* Note;
    QByteArray LineBreak = "\n";
    // The editor holds the whole value exactly (it may be written back).
    bool Exact = false;
    // Only the value's first part is in the editor.
    bool Part = false;
};
