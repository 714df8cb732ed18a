/*
 * The "Create Batch File" dialog has three read-only file-name edits filled by browsing, plus OK,
 * schedule and cancel buttons. The constructor builds the widgets and hands the label and edits to
 * the base, whose ApplyOptions copies the names into the options and writes the files. OK writes
 * and shows the batch file, while "Create && Schedule Task" writes it and passes it to the
 * scheduler program from the settings. Created records the outcome, and Run returns it after the
 * modal loop.
 */
#include "ui/batch/USimpleBatchFileCreateDlg.h"

#include "core/UAppUtils.h"
#include "core/UTextConv.h"
#include "core/UTextFileUtils.h"
#include "core/UUserServices.h"
#include "transfer/UBatchOptions.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/common/UHelpSettings.h"
#include "ui/jobs/UJobFormUtils.h"
#include "ui/common/UTextViewerForm.h"
#include "ui/common/UControlUtils.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QLabel* NewLabel(const char* name, const QString& text, TPathEdit* buddy, QWidget* parent)
{
    auto* label = NewPlainLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    // The buddy link lets the label's mnemonic move focus into the edit.
    SetLabelBuddy(label, buddy->Edit());
    // Three browse buttons side by side: each says what it browses for.
    buddy->BrowseButton()->setAccessibleName(QStringLiteral("Browse for ") + LabelCaptionAsName(text));
    return label;
}

// A file-name edit that takes its name from the browse dialog only.
TPathEdit* NewFileEdit(const char* name, TPathEdit::TKind kind, QWidget* parent)
{
    auto* edit = new TPathEdit(QString::fromLatin1(name), kind, parent);
    // Read-only, so a name comes only from the browse dialog or from a preset.
    edit->Edit()->setReadOnly(true);
    edit->SetInitialFolder(GetDocumentsDir());
    return edit;
}

std::string BatchFileFilter()
{
    // For an extension ".sh" this gives "Batch File (*.sh)|*.sh".
    return std::string("Batch File (*") + BatchFileExt + ")|*" + BatchFileExt;
}

void SetInitialFolderOfText(TPathEdit* edit)
{
    const std::string text = edit->Text();
    // An empty edit keeps its folder; otherwise the folder is that of the file's absolute path, so
    // "/home/u/a.ilt" gives "/home/u".
    if (!text.empty())
        edit->SetInitialFolder(FromQ(QFileInfo(ToQ(text)).absolutePath()));
}
}

TSimpleBatchFileCreateDlg::TSimpleBatchFileCreateDlg(QWidget* parent) : TBatchFileCreateDlg(parent)
{
    setObjectName(QStringLiteral("SimpleBatchFileCreateDlg"));
    setWindowTitle(QStringLiteral("Create Batch File"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Bevel1->setFrameShadow(QFrame::Sunken);
    // The task file is one that exists: it is chosen with an open dialog.
    edtSessionFile = NewFileEdit("edtSessionFile", TPathEdit::TKind::OpenFile, Bevel1);
    edtLogFile = NewFileEdit("edtLogFile", TPathEdit::TKind::SaveFile, Bevel1);
    edtLogFile->SetFilter("Log Files (*.log)|*.log", "log");
    edtBatchFile = NewFileEdit("edtBatchFile", TPathEdit::TKind::SaveFile, Bevel1);
    edtBatchFile->SetFilter(BatchFileFilter(), StripLeadingDot(BatchFileExt));
    // Labels are made after the edits because each label needs its edit as buddy.
    lblSessionFile = NewLabel("lblSessionFile", QStringLiteral("&Session File"), edtSessionFile, Bevel1);
    lblLogFile = NewLabel("lblLogFile", QStringLiteral("&Log File"), edtLogFile, Bevel1);
    LblBatchFile = NewLabel("LblBatchFile", QStringLiteral("&Batch File"), edtBatchFile, Bevel1);

    auto* grid = new QGridLayout(Bevel1);
    grid->addWidget(lblSessionFile, 0, 0);
    grid->addWidget(edtSessionFile, 0, 1);
    grid->addWidget(lblLogFile, 1, 0);
    grid->addWidget(edtLogFile, 1, 1);
    grid->addWidget(LblBatchFile, 2, 0);
    grid->addWidget(edtBatchFile, 2, 1);
    grid->setColumnStretch(1, 1);

    BtnOK = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnScheduleTask = new QPushButton(QStringLiteral("Create && Schedule Task"), this);
    BtnScheduleTask->setObjectName(QStringLiteral("BtnScheduleTask"));
    BtnScheduleTask->setVisible(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnScheduleTask);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Bevel1);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(560, 160);

    // Tab moves through the three edits and then the buttons from left to right.
    setTabOrder(edtSessionFile, edtLogFile);
    setTabOrder(edtLogFile, edtBatchFile);
    setTabOrder(edtBatchFile, BtnOK);
    setTabOrder(BtnOK, BtnScheduleTask);
    setTabOrder(BtnScheduleTask, BtnCancel);

    // The base reads these pointers in SetKind, SetSessionFile and ApplyOptions; until here they
    // are null.
    SessionFileLabel = lblSessionFile;
    SessionFileEdit = edtSessionFile;
    LogFileEdit = edtLogFile;
    BatchFileEdit = edtBatchFile;

    // RunGuarded reports an exception from writing or scheduling instead of letting it reach the
    // event loop.
    connect(BtnOK, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnOKClick(); }); });
    connect(BtnScheduleTask, &QPushButton::clicked, this, [this] { RunGuarded([this] { BtnScheduleTaskClick(); }); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
}

void TSimpleBatchFileCreateDlg::UpdateFileDialogs()
{
    const std::string ext = ExtractFileExt(edtSessionFile->Text());
    // The filter follows the preset file's extension: "a.ilt" gives "Session File (*.ilt)|*.ilt".
    edtSessionFile->SetFilter("Session File (*" + ext + ")|*" + ext, StripLeadingDot(ext));
    edtBatchFile->SetFilter(BatchFileFilter(), StripLeadingDot(BatchFileExt));
    for (TPathEdit* edit : {edtSessionFile, edtLogFile, edtBatchFile})
        SetInitialFolderOfText(edit);
}

bool TSimpleBatchFileCreateDlg::Run()
{
    // The exec result is not used; only the button handlers set Created.
    exec();
    return Created;
}

void TSimpleBatchFileCreateDlg::BtnOKClick()
{
    if (!ApplyOptions())
        return;
    // Read from the options, which hold the name ApplyOptions copied from the edit.
    const std::string batchFile = GetBatchOptions()->BatchFile;
    TUserServices::Get().ShowMessage("File " + batchFile + " Created.");
    // Set only after the files are written; a failed check returns earlier and leaves the dialog
    // open.
    Created = true;
    ShowTextFile(batchFile, 0);
    accept();
}

void TSimpleBatchFileCreateDlg::BtnScheduleTaskClick()
{
    // The program is checked before ApplyOptions, so no file is written when there is nothing to
    // schedule it with.
    const std::string program = GetSchedulerProgram();
    if (program.empty()) {
        TUserServices::Get().ShowMessage(std::string("No scheduler program is set. Enter it as \"") +
                                             AppSettingSchedulerProgram + "\" in section \"App\" of conf.ini.",
                                         TMsgKind::Warning);
        return;
    }
    if (!ApplyOptions())
        return;
    const std::string argument = "application=" + GetBatchOptions()->BatchFile;
    // Created is true only when the scheduler exits with 0; the dialog closes either way, since
    // the batch file has already been written.
    Created = TUserServices::Get().RunProgram(program, {argument}, true) == 0;
    accept();
}

void TSimpleBatchFileCreateDlg::BtnCancelClick()
{
    // Cancel needs no guard because it only records the outcome and closes.
    Created = false;
    reject();
}
