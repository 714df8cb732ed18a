#pragma once
// The plain-text view ("Text"): the field as UTF-8 text in a memo with both
// scroll bars, find / find next / replace, and a font kept in the settings
// under "Font". The line breaks of the value (CR LF or LF) are kept when the
// text is written back.
#include "ui/fieldeditor/UDBViewForm.h"

class QPlainTextEdit;
class TSearchDialog;

class TMemoDBViewForm : public TDBViewForm {
    Q_OBJECT
public:
    explicit TMemoDBViewForm(QWidget* parent = nullptr);

    QString GetFilter() const override;
    bool IsModified() const override;
    void SaveToField() override;
    void SetDataLink(TFieldLink* link) override;
    void ClearView() override;
    // Saves the text in sight (lines followed by CR LF).
    void SaveToFile() override;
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

private:
    void LoadValue();
    void ApplyFont(const std::string& fontText);
    void OpenSearch(bool replace);
    void SearchFindNext();

    QPlainTextEdit* DBMemo;
    QAction* SearchFind1;
    QAction* SearchFindNext1;
    QAction* SearchReplace1;
    TSearchDialog* SearchDialog = nullptr;
    QString LastSearch;
    bool LastMatchCase = false;
    QString LineBreak = QStringLiteral("\n");
};
