/*
 * Builds the rename dialog: a framed grid with the current name and an edit for the new one, plus
 * OK and Cancel buttons that record in FAccepted which of them closed it. Execute fills both from
 * the current name and runs the dialog modally; afterwards NewName reads the edit.
 */
#include "ui/main/UTabRenameDlg.h"
#include "ui/common/UControlUtils.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TTabRenameDlg::TTabRenameDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TabRenameDlg"));
    setWindowTitle(QStringLiteral("Rename Tab Name"));
    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(bevel);
    auto* currentCaption = NewPlainLabel(QStringLiteral("Current Tab name: "), bevel);
    lblCurrentName = NewPlainLabel(bevel);
    lblCurrentName->setObjectName(QStringLiteral("lblCurrentName"));
    auto* newCaption = NewPlainLabel(QStringLiteral("&New Tab name: "), bevel);
    edtNewName = new QLineEdit(bevel);
    edtNewName->setObjectName(QStringLiteral("edtNewName"));
    // The buddy makes the caption's Alt+N shortcut move focus to the edit.
    newCaption->setBuddy(edtNewName);
    grid->addWidget(currentCaption, 0, 0);
    grid->addWidget(lblCurrentName, 0, 1);
    grid->addWidget(newCaption, 1, 0);
    grid->addWidget(edtNewName, 1, 1);

    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(OKBtn, QDialogButtonBox::AcceptRole);
    buttons->addButton(CancelBtn, QDialogButtonBox::RejectRole);
    // FAccepted is set before accept so that Accepted is already right when exec returns. Escape
    // or the window's close button reject without running either lambda, so the false that Execute
    // set stays.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        FAccepted = true;
        accept();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        FAccepted = false;
        reject();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bevel);
    layout->addWidget(buttons);
    resize(313, 125);
}

void TTabRenameDlg::Execute(const QString& currentName)
{
    lblCurrentName->setText(currentName);
    edtNewName->setText(currentName);
    // With the whole text selected, typing replaces the old name at once.
    edtNewName->selectAll();
    edtNewName->setFocus();
    FAccepted = false;
    exec();
}

QString TTabRenameDlg::NewName() const
{
    return edtNewName->text();
}
