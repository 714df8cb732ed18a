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
}

void TProgressConvertOutputer::WriteLine(const std::string& line)
{
    if (Memo) {
        QString text = ToQ(line);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Memo->appendPlainText(text);
    }
    TConvertOutputer::WriteLine(line);
}

void TProgressConvertOutputer::DoRecordError(TConvertStatus& status)
{
    WriteLine(status.LastErrorText);
}

int TProgressConvertOutputer::CalcUpdateStep(int total) const
{
    int step = 1;
    if (total >= 10000)
        step = total / 100 + (total % 100 != 0 ? 1 : 0);
    else if (total >= 1000)
        step = 100;
    else if (total >= 100)
        step = 10;
    return std::max(1, std::min(step, StepCap));
}

void TProgressConvertOutputer::DoStart(TConvertStatus& status)
{
    Monitor.SetStartTick(CurrentTickMs());
    Monitor.SetTotal(status.Total);
    Monitor.SetEstimated(status.Estimated);
    Monitor.SetUpdateStep(CalcUpdateStep(status.Total));
    Monitor.ShowProgress(0);
}

void TProgressConvertOutputer::DoProgress(TConvertStatus& status)
{
    Monitor.ShowProgress(status.Processed);
}

void TProgressConvertOutputer::DoFinish(TConvertStatus& status)
{
    Monitor.SetTotal(status.Total);
    Monitor.SetPosition(status.Processed);
    std::string summary = std::to_string(status.Processed) + " " + Monitor.GetUnitText() +
                          ",    Elapsed: " + FormatDuration(status.GetElapsed(), true) + ".    ";
    if (status.Failed > 0)
        summary += std::to_string(status.Failed) + " rows can not convert.";
    Monitor.SetMessageText(summary);
    WriteLine(summary);
    std::string notice = status.LastErrorText.empty() ? std::string() : "Error, please see log.    ";
    notice += status.AbortText;
    if (!notice.empty())
        Monitor.SetNotifyText(notice);
}
