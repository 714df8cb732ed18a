/*
 * Shows a field as plain text in a QPlainTextEdit and writes it back only when the editor holds
 * the whole value exactly. LoadValue reads the value or its head, and PlanTextShowing picks the
 * text, line end and exactness. LoadValue then checks that the editor's text encodes back to the
 * same bytes, and sets the note and read-only state. SaveToField and SaveToFile encode the
 * editor's text with the stored line end. The find, find next and replace actions drive one search
 * dialog, built on first use, whose signals call FindNext, ReplaceNext and ReplaceAll; the last
 * search text and case flag are kept for F3.
 */
#include "ui/views/UMemoDBViewForm.h"

#include "core/UAppSettings.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "ui/common/UReadableText.h"
#include "ui/views/UExactText.h"
#include "ui/viewparts/UFontChooser.h"
#include "ui/viewparts/UFontString.h"
#include "ui/views/UViewNote.h"
#include "ui/sql/USearchDialog.h"

#include <QAction>
#include <QFontMetricsF>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

TMemoDBViewForm::TMemoDBViewForm(QWidget* parent) : TDBViewForm(parent)
{
    setWindowTitle(QStringLiteral("Text"));
    DBMemo = new QPlainTextEdit(this);
    DBMemo->setObjectName(QStringLiteral("DBMemo"));
    DBMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    DBMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo->setAccessibleName(QStringLiteral("Text"));
    // Tab moves on to the next control, as in the Xml and JSON views.
    DBMemo->setTabChangesFocus(true);
    Note = new TViewNote(this);
    // Asking for all of the value reloads it with showAll, so ShowAllLimit is used as the limit
    // instead of WholeTextLimit.
    connect(Note, &TViewNote::ShowAllRequested, this, [this] { LoadValue(true); });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The note sits above the editor with no margins or spacing, so a hidden note leaves only the
    // editor.
    layout->addWidget(Note);
    layout->addWidget(DBMemo);

    SearchFind1 = new QAction(QStringLiteral("&Find..."), this);
    SearchFind1->setObjectName(QStringLiteral("SearchFind1"));
    SearchFind1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    SearchFind1->setToolTip(QStringLiteral("Find"));
    SearchFind1->setStatusTip(QStringLiteral("Finds the specified text"));
    SearchFindNext1 = new QAction(QStringLiteral("Find &Next"), this);
    SearchFindNext1->setObjectName(QStringLiteral("SearchFindNext1"));
    SearchFindNext1->setShortcut(QKeySequence(Qt::Key_F3));
    SearchFindNext1->setToolTip(QStringLiteral("Find Next"));
    SearchFindNext1->setStatusTip(QStringLiteral("Repeats the last find"));
    SearchReplace1 = new QAction(QStringLiteral("&Replace"), this);
    SearchReplace1->setObjectName(QStringLiteral("SearchReplace1"));
    SearchReplace1->setToolTip(QStringLiteral("Replace"));
    SearchReplace1->setStatusTip(QStringLiteral("Replaces specific text with different text"));
    // With WidgetWithChildrenShortcut the keys act only while focus is inside this view. The
    // actions are added to the form, because a shortcut fires only for an action added to a
    // widget.
    for (QAction* action : {SearchFind1, SearchFindNext1, SearchReplace1}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    connect(SearchFind1, &QAction::triggered, this, [this] { OpenSearch(false); });
    connect(SearchReplace1, &QAction::triggered, this, [this] { OpenSearch(true); });
    connect(SearchFindNext1, &QAction::triggered, this, [this] { SearchFindNext(); });

    // ApplyFont returns at once on an empty setting, so SetTabColumns is called here as well to
    // size the tabs for the default font.
    ApplyFont(ReadAppSetting(AppSettingFont));
    SetTabColumns();
}

// Must run after every font change, because the distance is measured from the current font: a
// space 7.5 pixels wide gives 8 × 7.5 = 60 pixels between stops.
void TMemoDBViewForm::SetTabColumns()
{
    // Tab stops every 8 columns of the font, as text files are laid out.
    DBMemo->setTabStopDistance(TabColumns * QFontMetricsF(DBMemo->font()).horizontalAdvance(QLatin1Char(' ')));
}

QString TMemoDBViewForm::GetFilter() const
{
    return QStringLiteral("Text file (*.txt)|*.txt|All (*.*)|*.*");
}

void TMemoDBViewForm::ApplyFont(const std::string& fontText)
{
    // An empty setting means no font was stored; the editor keeps its current font and colour.
    if (fontText.empty())
        return;
    TTextFont font;
    // StringToFont works on a copy of the editor's current font.
    font.Font = DBMemo->font();
    StringToFont(fontText, font, true);
    DBMemo->setFont(font.Font);
    SetTabColumns();
    QPalette palette = DBMemo->palette();
    // The stored colour becomes the editor's text colour through its palette.
    palette.setColor(QPalette::Text, ToQColor(font.Color, QPalette()));
    DBMemo->setPalette(palette);
}

void TMemoDBViewForm::ChangeFont()
{
    TTextFont font;
    font.Font = DBMemo->font();
    // The text colour offered when no setting is stored.
    font.Color = clWindowText;
    const std::string stored = ReadAppSetting(AppSettingFont);
    if (!stored.empty())
        StringToFont(stored, font, true);
    // Overwrites the font read from the setting with the editor's own, so the chooser starts from
    // the font in sight but keeps the stored colour.
    font.Font = DBMemo->font();
    // A cancelled chooser changes nothing, neither the editor nor the setting.
    if (!TFontChooser::Get().ChooseFont(font, this))
        return;
    const std::string text = FontToString(font, true);
    ApplyFont(text);
    // The same string is applied and then stored, so the next start shows this font.
    WriteAppSetting(AppSettingFont, text);
}

namespace {
// The editor's text with "\n" line ends; what the user typed, exactly (the
// raw text keeps no-break spaces, which the plain text would turn into blanks).
QString EditorText(const QPlainTextEdit* memo)
{
    QString text = memo->document()->toRawText();
    // The raw text separates blocks with U+2029. Turning each one into "\n" gives one "\n" per
    // line break, which EncodeExactText receives along with LineBreak.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}
}

bool TMemoDBViewForm::IsModified() const
{
    // A read-only or inexact view never counts as modified, even when the document's own flag is
    // set.
    return DataLink && Exact && !DBMemo->isReadOnly() && DBMemo->document()->isModified();
}

void TMemoDBViewForm::LoadValue(bool showAll)
{
    // A large value is read only as far as its part in sight.
    qint64 size = 0;
    // showAll chooses ShowAllLimit over WholeTextLimit as the limit passed in; size is filled with
    // the value's size for PlanTextShowing.
    const QByteArray bytes = ReadValueOrHead(showAll ? ShowAllLimit : WholeTextLimit, TextHeadBytes, size);
    // Text, LineBreak, Exact, Part, Note and OfferShowAll all come from this plan.
    TTextShowing showing = PlanTextShowing(bytes, showAll, windowTitle(), false, size);
    DBMemo->setPlainText(showing.Text);
    LineBreak = showing.LineBreak;
    Exact = showing.Exact;
    Part = showing.Part;
    // Round trip check: the editor's text, encoded with LineBreak, must equal the bytes read. On a
    // mismatch the view turns read-only and the planned note is replaced by the cannot-keep note.
    if (Exact && EncodeExactText(EditorText(DBMemo), LineBreak) != bytes) {
        // A safety net: characters the editor changes that PlanTextShowing did not foresee.
        Exact = false;
        showing.Note = ReadOnlyTextNote(CannotKeepProblem(windowTitle()), windowTitle(), bytes);
    }
    // OfferShowAll lets the note offer to load a large value whole.
    if (showing.Note.isEmpty())
        Note->HideNote();
    else
        Note->ShowNote(showing.Note, showing.OfferShowAll);
    // Read-only when the text is not the exact value or the link cannot be written.
    SetReadOnlyReadable(DBMemo, !Exact || !LinkWritable());
    // Cleared after loading so that the loaded text itself does not count as an edit.
    DBMemo->document()->setModified(false);
}

void TMemoDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    // Loads only after the base class has taken the new link, so the value is read through it.
    LoadValue();
}

void TMemoDBViewForm::SaveToField()
{
    // An inexact view holds a conversion or a part of the value, so nothing is written for it.
    if (!DataLink || !Exact)
        return;
    // The editor's text is written with the value's own line end, e.g. "\r\n" when the value used
    // it.
    DataLink->SetBytes(EncodeExactText(EditorText(DBMemo), LineBreak));
    // Unmodified again, so IsModified stays false until the next edit.
    DBMemo->document()->setModified(false);
}

void TMemoDBViewForm::ClearView()
{
    // With no link and Exact false, IsModified, SaveToField and SaveToFile all do nothing until a
    // new link is set.
    DataLink = nullptr;
    DBMemo->clear();
    DBMemo->document()->setModified(false);
    Note->HideNote();
    Exact = false;
    Part = false;
}

QString TMemoDBViewForm::NoteText() const
{
    return Note->Text();
}

void TMemoDBViewForm::SaveToFile()
{
    if (!DataLink)
        return;
    // The text in sight only when it is the whole value, exactly; anything
    // else (a part, bytes the editor cannot show) goes out byte for byte.
    if (Exact)
        SaveTextToFile(EditorText(DBMemo));
    else
        SaveFieldToFile();
}

void TMemoDBViewForm::LoadFromFile()
{
    // The file's bytes become the value as they are; the view then shows
    // them as it shows any value (read-only with a note when not exact).
    if (LoadFieldFromFile())
        LoadValue();
}

bool TMemoDBViewForm::FindNext(const QString& text, bool matchCase)
{
    // An empty text is no search: it is neither kept nor searched for.
    if (text.isEmpty())
        return false;
    // Kept before searching, so F3 repeats this search even when it finds nothing.
    LastSearch = text;
    LastMatchCase = matchCase;
    // Searches forward from the cursor without wrapping and selects the match; with no flag the
    // case is ignored.
    return DBMemo->find(text, matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags());
}

bool TMemoDBViewForm::ReplaceNext(const QString& text, const QString& replacement, bool matchCase)
{
    if (DBMemo->isReadOnly() || text.isEmpty())
        return false;
    QTextCursor cursor = DBMemo->textCursor();
    // Only a selection equal to the text, under the same case rule, is replaced. Otherwise the
    // call only finds, so the first Replace selects a match and the second replaces it.
    if (cursor.hasSelection() &&
        cursor.selectedText().compare(text, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0)
        cursor.insertText(replacement);
    return FindNext(text, matchCase);
}

int TMemoDBViewForm::ReplaceAll(const QString& text, const QString& replacement, bool matchCase)
{
    if (DBMemo->isReadOnly() || text.isEmpty())
        return 0;
    QTextDocument* document = DBMemo->document();
    const QTextDocument::FindFlags flags = matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
    // One edit block around all the replacements makes them a single undo step.
    QTextCursor editBlock(document);
    editBlock.beginEditBlock();
    int count = 0;
    // Starts at position 0, so the whole document is covered wherever the caret stands; the count
    // returned is 0 when nothing matches.
    QTextCursor found = document->find(text, 0, flags);
    while (!found.isNull()) {
        found.insertText(replacement);
        ++count;
        // Each search starts just past the inserted replacement. So a replacement that contains
        // the text (e.g. "a" to "aa") is not matched again, and the loop ends.
        found = document->find(text, found, flags);
    }
    editBlock.endEditBlock();
    return count;
}

void TMemoDBViewForm::OpenSearch(bool replace)
{
    // The dialog and its connections are made once, on first use, so the signals are never
    // connected twice.
    if (!SearchDialog) {
        SearchDialog = new TSearchDialog(this);
        // Only FindNext and ReplaceNext report a miss; the count from ReplaceAll is not shown.
        auto report = [this](bool found) {
            if (!found)
                TUserServices::Get().ShowMessage("Search string '" + FromQ(SearchDialog->FindText()) + "' not found");
        };
        connect(SearchDialog, &TSearchDialog::FindNextRequested, this,
                [this, report] { report(FindNext(SearchDialog->FindText(), SearchDialog->MatchCase())); });
        connect(SearchDialog, &TSearchDialog::ReplaceRequested, this, [this, report] {
            report(ReplaceNext(SearchDialog->FindText(), SearchDialog->ReplaceText(), SearchDialog->MatchCase()));
        });
        connect(SearchDialog, &TSearchDialog::ReplaceAllRequested, this, [this] {
            ReplaceAll(SearchDialog->FindText(), SearchDialog->ReplaceText(), SearchDialog->MatchCase());
        });
    }
    // The selected text seeds the dialog's find text, else the last search.
    const QString selected = DBMemo->textCursor().selectedText();
    SearchDialog->Open(replace, selected.isEmpty() ? LastSearch : selected);
}

void TMemoDBViewForm::SearchFindNext()
{
    // With no search made yet, F3 opens the dialog instead.
    if (LastSearch.isEmpty()) {
        OpenSearch(false);
        return;
    }
    // Repeats the last search with its case setting, and a miss gives the same message as in the
    // dialog.
    if (!FindNext(LastSearch, LastMatchCase))
        TUserServices::Get().ShowMessage("Search string '" + FromQ(LastSearch) + "' not found");
}
