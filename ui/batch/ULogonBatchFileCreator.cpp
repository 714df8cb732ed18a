/*
 * Builds the simple batch-file dialog with logon options taken from the getters each time a dialog
 * is made.
 */
#include "ui/batch/ULogonBatchFileCreator.h"

#include "transfer/ULogonBatchOptions.h"
#include "ui/batch/USimpleBatchFileCreateDlg.h"

#include <QApplication>

TLogonBatchFileCreator::TLogonBatchFileCreator(TLogonOptionGetter sourceOption, TLogonOptionGetter targetOption)
    : SourceOption(std::move(sourceOption)), TargetOption(std::move(targetOption))
{
}

std::unique_ptr<TBatchFileCreateDlg> TLogonBatchFileCreator::CreateDialog()
{
    // Over the active window, so that it shows centred on it.
    auto dialog = std::make_unique<TSimpleBatchFileCreateDlg>(QApplication::activeWindow());
    auto options = std::make_unique<TLogonBatchOptions>();
    options->SourceOption = SourceOption ? SourceOption() : nullptr;
    options->TargetOption = TargetOption ? TargetOption() : nullptr;
    dialog->SetBatchOptions(std::move(options));
    // Kind is set after the options are handed over because SetKind writes its keyword into the
    // options the dialog holds at that moment.
    dialog->SetKind(Kind);
    return dialog;
}
