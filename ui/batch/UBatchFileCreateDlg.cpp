/*
 * Base of the batch-file dialogs: subclasses build the widgets and set the label and edit
 * pointers, and this code fills and reads them and hands the names to the options.
 */
#include "ui/batch/UBatchFileCreateDlg.h"

#include "core/UStringUtils.h"
#include "core/UUserServices.h"
#include "transfer/UBatchOptions.h"
#include "ui/common/UAccessibleNames.h"
#include "ui/jobs/UJobFormUtils.h"

#include <QLabel>

TBatchFileCreateDlg::TBatchFileCreateDlg(QWidget* parent)
    : QDialog(parent), BatchOptions(std::make_unique<TBatchOptions>())
{
}

TBatchFileCreateDlg::~TBatchFileCreateDlg() = default;

void TBatchFileCreateDlg::SetBatchOptions(std::unique_ptr<TBatchOptions> options)
{
    // A null argument keeps the current options.
    if (options)
        BatchOptions = std::move(options);
}

void TBatchFileCreateDlg::SetKind(const std::string& kind)
{
    if (LowerCaseAscii(kind) != "task")
        return;
    if (SessionFileLabel)
        SetLabelCaption(SessionFileLabel, QStringLiteral("&Task File"));
    // The keyword goes only into the options held now, so options handed in later need SetKind
    // again.
    if (BatchOptions)
        BatchOptions->Keyword = "task";
}

void TBatchFileCreateDlg::SetSessionFile(const std::string& fileName)
{
    // Needs the three edits the subclass sets.
    SessionFileEdit->SetText(fileName);
    LogFileEdit->SetText(SuggestFileName(fileName, ".log"));
    BatchFileEdit->SetText(SuggestFileName(fileName, BatchFileExt));
    UpdateFileDialogs();
}

bool TBatchFileCreateDlg::ApplyOptions()
{
    BatchOptions->SessionFile = SessionFileEdit->Text();
    BatchOptions->LogFile = LogFileEdit->Text();
    BatchOptions->BatchFile = BatchFileEdit->Text();
    if (!BatchOptions->Validate()) {
        TUserServices::Get().ShowMessage(BatchOptions->ErrorText, TMsgKind::Warning);
        return false;
    }
    BatchOptions->WriteBatchFile();
    const std::string warning = BatchOptions->GetWarning();
    // The warning does not undo the write; the result is still true.
    if (!warning.empty())
        TUserServices::Get().ShowMessage(warning, TMsgKind::Warning);
    return true;
}
