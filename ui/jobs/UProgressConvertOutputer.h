#pragma once
// The on-screen outputer of the job dialogs: follows a job's status events
// on a TGUIProgressMonitor and writes record errors and the final summary as
// lines of a memo. The display is refreshed only every UpdateStep records
// (CalcUpdateStep), so a large job does not spend its time repainting.
//
// Summary at the finish: "<processed> records,    Elapsed: hh:mm:ss.zzz.    "
// followed by "<failed> rows can not convert." when records failed and by
// "<n> notices, please see log." when the job gave notices (they are lines of
// the memo, not errors). The notify label gets "Error, please see log.    "
// and the first error's text (the memo keeps them all) when a record failed
// or an error ended the job, and the error-limit text when the limit ended
// it.
#include "transfer/UConvertOutputer.h"
#include "ui/jobs/UGUIProgressMonitor.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;

class TProgressConvertOutputer : public TConvertOutputer {
public:
    // The controls are not owned; the memo may be absent.
    void SetControls(QProgressBar* progressBar, QLabel* messageLabel, QLabel* notifyLabel, QLabel* percentLabel,
                     QPlainTextEdit* memo);

    // Empties the memo and the display.
    void Clear() override;
    // Adds the line to the memo, then to the log file (none in the dialogs).
    void WriteLine(const std::string& line) override;

    void DoRecordError(TConvertStatus& status) override;
    void DoAbort(TConvertStatus&) override {}
    void DoStart(TConvertStatus& status) override;
    void DoFinish(TConvertStatus& status) override;
    void DoProgress(TConvertStatus& status) override;
    void DoJobError(const std::string& message) override;

    // The records between two refreshes for a job of that total: 1 below 100
    // (and for an unknown total), 10 below 1000, 100 below 10000, else the
    // total / 100 rounded up; never more than the step cap.
    int CalcUpdateStep(int total) const;
    // The largest update step (1000 unless the program sets another).
    void SetStepCap(int cap) { StepCap = cap; }
    static constexpr int DefaultStepCap = 1000;

    TGUIProgressMonitor& GetMonitor() { return Monitor; }

private:
    TGUIProgressMonitor Monitor;
    QPlainTextEdit* Memo = nullptr;
    int StepCap = DefaultStepCap;
    // The first record error or job error since Clear or the start.
    std::string FirstErrorText;
    std::string AbortText;
    void ShowErrorNotice();
};
