/*
 * Builds and drives the note bar: a strip in tooltip colours holding a selectable, wrapping label
 * and a "Show all" button whose click is passed on as ShowAllRequested. It starts hidden; ShowNote
 * fills and reveals it, HideNote clears and hides it, and Text and OffersShowAll report only what
 * an unhidden bar shows.
 */
#include "ui/views/UViewNote.h"

#include "ui/common/UControlUtils.h"
#include "ui/fieldeditor/UDBViewForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

TViewNote::TViewNote(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ViewNote"));
    setAutoFillBackground(true);
    // The tooltip roles give the bar its own background and text colours, so it stands apart from
    // the editor below it.
    QPalette shade = palette();
    shade.setColor(QPalette::Window, shade.color(QPalette::ToolTipBase));
    shade.setColor(QPalette::WindowText, shade.color(QPalette::ToolTipText));
    setPalette(shade);
    Label = NewPlainLabel(this);
    Label->setObjectName(QStringLiteral("lblViewNote"));
    Label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long note wraps: the window's width is the user's, not the note's.
    Label->setWordWrap(true);
    Label->setProperty(ViewNoteProperty, true);
    ShowAllButton = new QPushButton(QStringLiteral("Show &all"), this);
    ShowAllButton->setObjectName(QStringLiteral("btnShowAll"));
    ShowAllButton->setAccessibleName(QStringLiteral("Show all"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 6, 3);
    layout->addWidget(Label, 1);
    layout->addWidget(ShowAllButton);
    connect(ShowAllButton, &QPushButton::clicked, this, &TViewNote::ShowAllRequested);
    hide();
}

void TViewNote::ShowNote(const QString& text, bool showAll)
{
    Label->setText(text);
    setAccessibleDescription(text);
    ShowAllButton->setVisible(showAll);
    show();
}

void TViewNote::HideNote()
{
    Label->clear();
    ShowAllButton->hide();
    hide();
}

QString TViewNote::Text() const
{
    // This returns an empty string whenever the bar itself is hidden, whatever text the label
    // still holds.
    return isHidden() ? QString() : Label->text();
}

bool TViewNote::OffersShowAll() const
{
    return !isHidden() && !ShowAllButton->isHidden();
}
