/*
 * Turns a converter's status events into the progress display and memo lines of a job dialog.
 * DoStart resets the error texts and sets the monitor's total and refresh step, DoProgress hands
 * each processed count to the monitor, and DoFinish writes the summary line and then the error
 * notice. Record and job errors go through WriteLine and keep the first error text, which
 * ShowErrorNotice puts on the notify label together with the abort text.
 */
#include "ui/jobs/UProgressConvertOutputer.h"

#include "core/UTextConv.h"
#include "core/UTimeFormatUtils.h"
#include "transfer/UConvertStatus.h"

#include <QPlainTextEdit>

#include <algorithm>

void TProgressConvertOutputer::SetControls(QProgressBar* progressBar, QLabel* messageLabel, QLabel* notifyLabel,
                                           QLabel* percentLabel, QPlainTextEdit* memo)
{
    Monitor.SetControls(progressBar, messageLabel, notifyLabel, percentLabel);
    Memo = memo;
}

void TProgressConvertOutputer::Clear()
{
    if (Memo)
        Memo->clear();
    Monitor.Clear();
    FirstErrorText.clear();
    AbortText.clear();
}

void TProgressConvertOutputer::WriteLine(const std::string& line)
{
    if (Memo) {
        QString text = ToQ(line);
        // The memo is given \n line breaks; the base class still gets the line unchanged.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Memo->appendPlainText(text);
    }
    TConvertOutputer::WriteLine(line);
}

void TProgressConvertOutputer::DoRecordError(TConvertStatus& status)
{
    WriteLine(status.LastErrorText);
    // Only the first error is kept for the notice; later ones are only in the memo.
    if (FirstErrorText.empty())
        FirstErrorText = status.LastErrorText;
}

void TProgressConvertOutputer::DoJobError(const std::string& message)
{
    WriteLine(message);
    if (FirstErrorText.empty())
        FirstErrorText = message;
    // A job error shows the notice at once; record errors wait for DoFinish.
    ShowErrorNotice();
}

void TProgressConvertOutputer::ShowErrorNotice()
{
    // The notice is the error prefix when an error was recorded, then the abort text, then the
    // first error on a new line; with neither an error nor an abort text the label is left as it
    // was.
    std::string notice = FirstErrorText.empty() ? std::string() : "Error, please see log.    ";
    notice += AbortText;
    if (!FirstErrorText.empty()) {
        std::string first = FirstErrorText;
        // Erasing one character of each \r\n leaves \n, so the error keeps its line breaks; the
        // next search starts at the remaining \n.
        for (size_t at = first.find("\r\n"); at != std::string::npos; at = first.find("\r\n", at))
            first.erase(at, 1);
        notice += "\n" + first;
    }
    if (!notice.empty())
        Monitor.SetNotifyText(notice);
}

int TProgressConvertOutputer::CalcUpdateStep(int total) const
{
    int step = 1;
    // Example: 25,000 records give 250; 10,050 give 101 (100, plus 1 for the remainder 50);
    // 150,000 give 1,500, which the default cap cuts to 1,000.
    if (total >= 10000)
        step = total / 100 + (total % 100 != 0 ? 1 : 0);
    else if (total >= 1000)
        step = 100;
    else if (total >= 100)
        step = 10;
    // The lower bound 1 also covers a cap set to 0 or less.
    return std::max(1, std::min(step, StepCap));
}

void TProgressConvertOutputer::DoStart(TConvertStatus& status)
{
    FirstErrorText.clear();
    AbortText.clear();
    Monitor.SetStartTick(CurrentTickMs());
    Monitor.SetTotal(status.Total);
    Monitor.SetEstimated(status.Estimated);
    Monitor.SetUpdateStep(CalcUpdateStep(status.Total));
    // ShowProgress(0) always refreshes, so the display starts from zero.
    Monitor.ShowProgress(0);
}

void TProgressConvertOutputer::DoProgress(TConvertStatus& status)
{
    Monitor.ShowProgress(status.Processed);
}

void TProgressConvertOutputer::DoFinish(TConvertStatus& status)
{
    // The final total and position are set directly, since the last processed count may not fall
    // on an update step.
    Monitor.SetTotal(status.Total);
    Monitor.SetPosition(status.Processed);
    std::string summary = std::to_string(status.Processed) + " " + Monitor.GetUnitText() +
                          ",    Elapsed: " + FormatDuration(status.GetElapsed(), true) + ".    ";
    if (status.Failed > 0)
        summary += std::to_string(status.Failed) + " rows can not convert.";
    // Separators go only between parts: the notice count gets four spaces only after a failure
    // count, and the finish note only after either of them.
    if (status.Notices > 0)
        summary += std::string(status.Failed > 0 ? "    " : "") + NoticeCountText(status.Notices);
    if (!status.FinishNote.empty())
        summary += std::string(status.Failed > 0 || status.Notices > 0 ? "    " : "") + status.FinishNote;
    Monitor.SetMessageText(summary);
    WriteLine(summary);
    // Stored before ShowErrorNotice, which reads it.
    AbortText = status.AbortText;
    ShowErrorNotice();
}
