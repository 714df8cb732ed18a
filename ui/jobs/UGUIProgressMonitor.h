#pragma once
// The progress display of the job dialogs on a progress bar and three labels:
// the progress line or summary (message), the error and stop notice (notify,
// blue) and the percentage. Every change repaints its control at once: the
// job runs on the user-interface thread and events are processed only now
// and then.
//
// The progress line, refreshed only for counts divisible by the update step:
// "<count> records / <total> records    Elapsed: hh:mm:ss    Remaining:
// hh:mm:ss", where the total is the known total (+ " (estimated)") or, when
// it is not known or 0, "> <count>". The percentage shows only for a total
// above 0; with an unknown total the label is emptied instead of keeping a
// figure of an earlier run.
#include "ui/jobs/UProgressMonitor.h"

class QLabel;
class QProgressBar;

class TGUIProgressMonitor : public TProgressMonitor {
public:
    // The controls are not owned. Makes the notice blue, sets the unit
    // "records" and clears the display.
    void SetControls(QProgressBar* progressBar, QLabel* messageLabel, QLabel* notifyLabel, QLabel* percentLabel);

    void SetTotal(int total) override;
    void ShowProgress(int count) override;
    void SetPosition(int count) override;
    // Empties the bar and the three labels; the total stays.
    void Clear() override;
    void SetNotifyText(const std::string& text) override;
    void SetMessageText(const std::string& text) override;

    int GetTotal() const { return Total; }
    bool IsTotalUnknown() const { return TotalUnknown; }

    // "42 %" (no decimals).
    static std::string FormatPercent(int count, int total);

private:
    void SetBarPosition(int count);
    void SetPercent(int count);

    QProgressBar* ProgressBar = nullptr;
    QLabel* MessageLabel = nullptr;
    QLabel* NotifyLabel = nullptr;
    QLabel* PercentLabel = nullptr;
    int Total = 0;
    // The total is not known: the bar's maximum follows the count.
    bool TotalUnknown = false;
};
