/*
 * Shows a job's progress on a bar and three labels. SetTotal fixes the bar's range, ShowProgress
 * and SetPosition move the bar, the percentage and the progress line, and Clear empties them.
 * Total and TotalUnknown are shared by every update. When the total is negative, the bar's maximum
 * follows the count instead. Any control may be null, and each step skips a missing one.
 */
#include "ui/jobs/UGUIProgressMonitor.h"

#include "core/UTextConv.h"
#include "core/UTimeFormatUtils.h"
#include "transfer/UConvertStatus.h"
#include "ui/common/UControlUtils.h"

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cstdio>

namespace {
void SetLabel(QLabel* label, const std::string& text, bool withHint)
{
    if (!label)
        return;
    // With withHint, the tooltip repeats the same text.
    label->setText(ToQ(text));
    if (withHint)
        SetPlainToolTip(label, ToQ(text));
    label->repaint();
}
}

void TGUIProgressMonitor::SetControls(QProgressBar* progressBar, QLabel* messageLabel, QLabel* notifyLabel,
                                      QLabel* percentLabel)
{
    ProgressBar = progressBar;
    MessageLabel = messageLabel;
    NotifyLabel = notifyLabel;
    PercentLabel = percentLabel;
    if (NotifyLabel) {
        QPalette palette = NotifyLabel->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
        NotifyLabel->setPalette(palette);
    }
    UnitText = "records";
    Clear();
}

void TGUIProgressMonitor::SetTotal(int total)
{
    Total = total;
    // Only a negative total counts as unknown. A total of 0 is known: the bar gets maximum 1, and
    // the percentage stays empty because SetPercent needs a total above 0.
    TotalUnknown = total < 0;
    if (ProgressBar) {
        ProgressBar->setMinimum(0);
        // A maximum of 0 would make the bar a busy indicator.
        ProgressBar->setMaximum(TotalUnknown ? 1 : std::max(total, 1));
    }
}

void TGUIProgressMonitor::SetBarPosition(int count)
{
    if (!ProgressBar)
        return;
    if (TotalUnknown)
        ProgressBar->setMaximum(std::max(count + 1, 1));
    // Clamped to the bar's range: a negative count shows 0, and a count past a known total stops
    // at the maximum.
    const int position = count < 0 ? 0 : std::min(count, ProgressBar->maximum());
    ProgressBar->setValue(position);
    ProgressBar->repaint();
}

std::string TGUIProgressMonitor::FormatPercent(int count, int total)
{
    char text[32];
    // Callers pass only a total above 0, so there is no division by zero. "%%" prints a literal
    // percent sign: 1 of 3 gives "33 %".
    std::snprintf(text, sizeof text, "%.0f %%", static_cast<double>(count) * 100.0 / total);
    return text;
}

void TGUIProgressMonitor::SetPercent(int count)
{
    if (Total > 0)
        SetLabel(PercentLabel, FormatPercent(count, Total), false);
    else if (PercentLabel && !PercentLabel->text().isEmpty())
        SetLabel(PercentLabel, std::string(), false);
}

void TGUIProgressMonitor::SetPosition(int count)
{
    SetBarPosition(count);
    if (TotalUnknown && ProgressBar)
        ProgressBar->setMaximum(std::max(count, 1));
    SetPercent(count);
}

void TGUIProgressMonitor::ShowProgress(int count)
{
    // A zero step would make the modulo below divide by zero, so it is taken as 1 and every count
    // is shown.
    if (UpdateStep == 0)
        UpdateStep = 1;
    // With step 100, count 250 returns at once; only 200 and 300 redraw.
    if (count % UpdateStep != 0)
        return;
    SetBarPosition(count);
    SetPercent(count);
    std::string totalText;
    if (Total > 0)
        totalText = std::to_string(Total) + (Estimated ? " (estimated)" : "");
    else
        totalText = "> " + std::to_string(count);
    const double elapsed = CurrentTickMs() - StartTick;
    // A total that is unknown or 0 is passed to the estimate as 0.
    const double remaining = EstimateRemainingTime(elapsed, count, Total > 0 ? Total : 0);
    SetMessageText(std::to_string(count) + " " + UnitText + " / " + totalText + " " + UnitText +
                   "    Elapsed: " + FormatDuration(elapsed, false) + "    Remaining: " +
                   FormatDuration(remaining, false));
}

void TGUIProgressMonitor::Clear()
{
    if (ProgressBar) {
        ProgressBar->setValue(0);
        ProgressBar->repaint();
    }
    // The total and TotalUnknown are kept, so the next update uses the same range.
    for (QLabel* label : {MessageLabel, PercentLabel, NotifyLabel})
        if (label) {
            label->clear();
            label->repaint();
        }
}

void TGUIProgressMonitor::SetNotifyText(const std::string& text)
{
    SetLabel(NotifyLabel, text, true);
}

void TGUIProgressMonitor::SetMessageText(const std::string& text)
{
    SetLabel(MessageLabel, text, true);
}
