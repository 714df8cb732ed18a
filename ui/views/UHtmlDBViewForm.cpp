/*
 * Shows a field's bytes as laid-out HTML under a note bar. ShowHtml reads the value or its head,
 * has ChooseHtmlShow pick how much to lay out, and narrows that choice for binary-looking text. It
 * then passes the decoded part to ShowDecoded, whose UpdateNote merges the choice's note with one
 * on how the browser coped. Whole holds the bytes only while "Show all" is offered.
 */
#include "ui/views/UHtmlDBViewForm.h"

#include "ui/fieldeditor/UDBViewForm.h"
#include "ui/viewparts/UHtmlBrowser.h"
#include "ui/viewparts/UHtmlDocument.h"
#include "ui/viewparts/UPictureDecoder.h"
#include "ui/common/UControlUtils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStringDecoder>
#include <QStringList>
#include <QVBoxLayout>

THtmlDBViewForm::THtmlDBViewForm(QWidget* parent) : TDBViewForm(parent)
{
    setWindowTitle(QStringLiteral("Html"));
    Panel = new THtmlBrowser(this);
    Panel->setObjectName(QStringLiteral("HtmlPanel"));
    Panel->setAccessibleName(QStringLiteral("Html"));
    QFont font = Panel->font();
    font.setPointSize(12);
    Panel->document()->setDefaultFont(font);

    // Hidden until UpdateNote finds something to say.
    auto* noteBar = new QWidget(this);
    noteBar->setObjectName(QStringLiteral("pnlHtmlNote"));
    auto* noteLayout = new QHBoxLayout(noteBar);
    noteLayout->setContentsMargins(6, 4, 6, 4);
    lblNote = NewPlainLabel(noteBar);
    lblNote->setObjectName(QStringLiteral("lblHtmlNote"));
    lblNote->setProperty(ViewNoteProperty, true);
    lblNote->setWordWrap(true);
    btnShowAll = new QPushButton(QStringLiteral("Show all"), noteBar);
    btnShowAll->setObjectName(QStringLiteral("btnHtmlShowAll"));
    btnShowAll->setAccessibleName(QStringLiteral("Show all"));
    connect(btnShowAll, &QPushButton::clicked, this, &THtmlDBViewForm::ShowAll);
    noteLayout->addWidget(lblNote, 1);
    noteLayout->addWidget(btnShowAll);
    noteBar->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(noteBar);
    layout->addWidget(Panel, 1);
}

QString THtmlDBViewForm::GetFilter() const
{
    return QStringLiteral("Html file (*.htm;*.html)|*.htm;*.html|Text file (*.txt)|*.txt|All (*.*)|*.*");
}

namespace {
// decoderForHtml reads a byte-order mark or a meta charset and defaults to UTF-8. It is invalid
// only for a named charset Qt cannot decode, and that case also falls back to UTF-8.
QString DecodeHtml(const QByteArray& bytes)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    return decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes);
}
}

void THtmlDBViewForm::ShowText(const QByteArray& bytes)
{
    ShowDecoded(DecodeHtml(bytes));
}

void THtmlDBViewForm::ShowDecoded(const QString& text)
{
    // The browser reports whether it laid out HTML, text alone or markup, so the note is rebuilt
    // right after.
    ShownAs = Panel->ShowHtml(text, ReadPictureMemoryLimit());
    UpdateNote();
}

void THtmlDBViewForm::UpdateNote()
{
    QStringList notes;
    if (!Choice.Note.isEmpty())
        notes << Choice.Note;
    if (ShownAs == THtmlShown::TextAlone)
        notes << QStringLiteral("The value's tables would take too long to lay out: the Html view shows its text alone;"
                                " the Text view shows the markup.");
    else if (ShownAs == THtmlShown::Markup)
        notes << QStringLiteral("The value's elements nest too deep to read as HTML in a moment: the Html view shows"
                                " the markup as text.");
    lblNote->setText(notes.join(QLatin1Char(' ')));
    btnShowAll->setVisible(Choice.Mode == THtmlShowMode::PartWithShowAll);
    // With no note at all, the whole bar is hidden, not just the label.
    lblNote->parentWidget()->setVisible(!notes.isEmpty());
}

void THtmlDBViewForm::ShowHtml()
{
    // Read whole only when it may all be laid out; else its first part.
    qint64 size = 0;
    // size comes back as the whole value's size, and the choice is made from it, not from
    // bytes.size().
    const QByteArray bytes = ReadValueOrHead(HtmlShowAllLimit, HtmlPartBytes + 1, size);
    Choice = ChooseHtmlShow(size);
    QString text = DecodeHtml(HtmlPartToShow(bytes, Choice));
    // Above 16 KiB, decoded text that is mostly control characters is chosen again with 16 KiB as
    // both part and limit. For example, a 100 KiB binary value first chosen whole is cut to its
    // first 16 KiB and still offers "Show all".
    if (size > HtmlNoTextPartBytes && LooksLikeBinaryText(text)) {
        Choice = ChooseHtmlShow(size, HtmlNoTextPartBytes, HtmlNoTextPartBytes);
        text = DecodeHtml(HtmlPartToShow(bytes, Choice));
    }
    ShowDecoded(text);
    // Kept for "Show all" (a few MiB at most), so the field is read once.
    Whole = Choice.Mode == THtmlShowMode::PartWithShowAll ? bytes : QByteArray();
    Modified = false;
}

void THtmlDBViewForm::ShowAll()
{
    // Also stops a second click: after the first one, Choice is Whole and Whole is empty.
    if (Choice.Mode != THtmlShowMode::PartWithShowAll)
        return;
    // Whole mode with no note makes UpdateNote, reached through ShowText, drop the part note and
    // hide the button.
    Choice = THtmlShowChoice{THtmlShowMode::Whole, Whole.size(), QString()};
    ShowText(Whole);
    Whole = QByteArray();
}

void THtmlDBViewForm::SetDataLink(TFieldLink* link)
{
    TDBViewForm::SetDataLink(link);
    ShowHtml();
}

void THtmlDBViewForm::SaveToField()
{
    // The field holds the loaded file already; only the edit state is due.
    if (DataLink)
        DataLink->Edit();
    Modified = false;
}

void THtmlDBViewForm::ClearView()
{
    // Resets the per-value state so that no note or kept bytes carry over to the next value.
    Panel->clear();
    Panel->HtmlDocument()->ResetResources();
    Choice = THtmlShowChoice();
    ShownAs = THtmlShown::Html;
    Whole = QByteArray();
    lblNote->parentWidget()->hide();
}

void THtmlDBViewForm::LoadFromFile()
{
    // Modified is set after ShowHtml, since ShowHtml clears it.
    if (LoadFieldFromFile()) {
        ShowHtml();
        Modified = true;
    }
}
