/*
 * Builds the Save Session dialog and the runner through which the session manager shows it.
 * SetRequest fills in the description, file name and filter. Either accepting button runs
 * ValidateFileName, which writes the completed name back into the field and, when the name is
 * refused, warns and puts the focus back on it. Accepted and MakeBatch record which button closed
 * the dialog, and the runner copies the file name and the batch flag into the request only when
 * Accepted is set.
 */
#include "ui/jobs/USessionSaveDlg.h"

#include "core/UAppUtils.h"
#include "core/UTextConv.h"
#include "core/UUserServices.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/jobs/UJobFormUtils.h"
#include "ui/common/UControlUtils.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TSessionSaveDlg::TSessionSaveDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SessionSaveDlg"));
    setWindowTitle(QStringLiteral("Save Session"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setAutoFillBackground(true);
    QPalette cream = palette();
    cream.setColor(QPalette::Window, QColor(255, 251, 240));
    setPalette(cream);

    LblSessionDesc = NewPlainLabel(this);
    LblSessionDesc->setObjectName(QStringLiteral("LblSessionDesc"));
    LblSessionDesc->setWordWrap(true);
    lblSessionFile = NewPlainLabel(QStringLiteral("Session &File"), this);
    lblSessionFile->setObjectName(QStringLiteral("lblSessionFile"));
    edtSessionFile = new TPathEdit(QStringLiteral("edtSessionFile"), TPathEdit::TKind::SaveFile, this);
    // Browsing starts in the user's documents folder.
    edtSessionFile->SetInitialFolder(GetDocumentsDir());
    SetLabelBuddy(lblSessionFile, edtSessionFile->Edit());

    BtnSave = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    // OK is the default button, so Enter in the file field saves through the same check.
    BtnSave->setDefault(true);
    BtnBatch = new QPushButton(QStringLiteral("Save && Make Batch File"), this);
    BtnBatch->setObjectName(QStringLiteral("BtnBatch"));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnBatch);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LblSessionDesc);
    layout->addWidget(lblSessionFile);
    layout->addWidget(edtSessionFile);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(480, 180);

    connect(BtnSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnSaveClick(); }); });
    connect(BtnBatch, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnBatchClick(); }); });
    // Cancel clears Accepted before closing, so Execute reports no save.
    connect(BtnCancel, &QPushButton::clicked, this, [this] {
        Accepted = false;
        reject();
    });
}

void TSessionSaveDlg::SetRequest(const TSessionSaveRequest& request)
{
    LblSessionDesc->setText(ToQ(request.Description));
    edtSessionFile->SetText(request.FileName);
    edtSessionFile->SetFilter(request.FileFilter, request.DefaultExt);
    // Kept for ValidateFileName, which passes it along with the name.
    DefaultExt = request.DefaultExt;
}

std::string TSessionSaveDlg::GetFileName() const
{
    return edtSessionFile->Text();
}

bool TSessionSaveDlg::ValidateFileName()
{
    std::string fileName = edtSessionFile->Text();
    const std::string message = ValidateSessionFileName(fileName, DefaultExt);
    // The name as ValidateSessionFileName left it is written back unless it is blank, so a
    // completed name shows even when it is refused.
    if (!TrimText(fileName).empty())
        edtSessionFile->SetText(fileName);
    if (message.empty())
        return true;
    TUserServices::Get().ShowMessage(message, TMsgKind::Warning);
    TrySetFocus(edtSessionFile->Edit());
    return false;
}

void TSessionSaveDlg::BtnSaveClick()
{
    if (!ValidateFileName())
        return;
    Accepted = true;
    accept();
}

void TSessionSaveDlg::BtnBatchClick()
{
    if (!ValidateFileName())
        return;
    // MakeBatch is set only here; OK leaves it false.
    MakeBatch = true;
    Accepted = true;
    accept();
}

bool TSessionSaveDlgRunner::Execute(TSessionSaveRequest& request)
{
    // A fresh dialog on the stack for each call, parented to the active window.
    TSessionSaveDlg dialog(QApplication::activeWindow());
    dialog.SetRequest(request);
    dialog.exec();
    // The close box and Esc leave Accepted false, like Cancel.
    if (!dialog.IsAccepted())
        return false;
    // The request changes only on acceptance; on false it keeps its values.
    request.FileName = dialog.GetFileName();
    request.MakeBatch = dialog.GetMakeBatch();
    return true;
}

TSessionSaveDlgRunner& TSessionSaveDlgRunner::Instance()
{
    // A function-local static, created on first use.
    static TSessionSaveDlgRunner runner;
    return runner;
}
