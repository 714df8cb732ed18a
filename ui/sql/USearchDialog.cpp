/*
 * Builds the find and replace box and turns its buttons into signals. When a signal arrives, the
 * owner reads FindText, ReplaceText and MatchCase and does the searching itself. Open shows or
 * hides the replace row on the same widgets, so one dialog serves both finding and replacing.
 */
#include "ui/sql/USearchDialog.h"
#include "ui/common/UControlUtils.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TSearchDialog::TSearchDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SearchDialog"));
    auto* layout = new QGridLayout(this);
    // The & marks the access key, and setBuddy makes Alt+N move the focus to the find box.
    auto* lblFindText = NewPlainLabel(QStringLiteral("Fi&nd what:"), this);
    edtFindText = new QLineEdit(this);
    edtFindText->setObjectName(QStringLiteral("edtFindText"));
    lblFindText->setBuddy(edtFindText);
    lblReplaceText = NewPlainLabel(QStringLiteral("Re&place with:"), this);
    edtReplaceText = new QLineEdit(this);
    edtReplaceText->setObjectName(QStringLiteral("edtReplaceText"));
    lblReplaceText->setBuddy(edtReplaceText);
    cbMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    auto* btnFindNext = new QPushButton(QStringLiteral("&Find Next"), this);
    btnFindNext->setObjectName(QStringLiteral("btnFindNext"));
    // Being the default button, Find Next runs when Enter is pressed in the find box.
    btnFindNext->setDefault(true);
    btnReplace = new QPushButton(QStringLiteral("&Replace"), this);
    btnReplace->setObjectName(QStringLiteral("btnReplace"));
    btnReplaceAll = new QPushButton(QStringLiteral("Replace &All"), this);
    btnReplaceAll->setObjectName(QStringLiteral("btnReplaceAll"));
    auto* btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The buttons sit in column 2 beside their rows, so hiding the replace row still leaves Find
    // Next next to the find box.
    layout->addWidget(lblFindText, 0, 0);
    layout->addWidget(edtFindText, 0, 1);
    layout->addWidget(btnFindNext, 0, 2);
    layout->addWidget(lblReplaceText, 1, 0);
    layout->addWidget(edtReplaceText, 1, 1);
    layout->addWidget(btnReplace, 1, 2);
    layout->addWidget(cbMatchCase, 2, 1);
    layout->addWidget(btnReplaceAll, 2, 2);
    layout->addWidget(btnClose, 3, 2);
    connect(btnFindNext, &QPushButton::clicked, this, &TSearchDialog::FindNextRequested);
    connect(btnReplace, &QPushButton::clicked, this, &TSearchDialog::ReplaceRequested);
    connect(btnReplaceAll, &QPushButton::clicked, this, &TSearchDialog::ReplaceAllRequested);
    // Close only hides the box, so the texts and the Match case choice are still there at the next
    // Open.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::hide);
}

void TSearchDialog::Open(bool replace, const QString& findText)
{
    setWindowTitle(replace ? QStringLiteral("Replace") : QStringLiteral("Find"));
    lblReplaceText->setVisible(replace);
    edtReplaceText->setVisible(replace);
    btnReplace->setVisible(replace);
    btnReplaceAll->setVisible(replace);
    // An empty findText keeps the previous search text instead of clearing the box.
    if (!findText.isEmpty())
        edtFindText->setText(findText);
    show();
    // raise brings the box to the front when it was already open behind the editor.
    raise();
    edtFindText->setFocus();
    // Selecting all lets the user type over the old search text at once.
    edtFindText->selectAll();
}

QString TSearchDialog::FindText() const
{
    return edtFindText->text();
}

QString TSearchDialog::ReplaceText() const
{
    return edtReplaceText->text();
}

bool TSearchDialog::MatchCase() const
{
    return cbMatchCase->isChecked();
}
