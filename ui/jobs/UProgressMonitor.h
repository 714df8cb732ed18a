#pragma once
// An abstract progress display for a running job: a total, a count shown
// every UpdateStep records, and two texts (the progress line and a notice).
#include <string>

class TProgressMonitor {
public:
    virtual ~TProgressMonitor() = default;

    // Total -1: not known.
    virtual void SetTotal(int total) = 0;
    // Refreshes the display when count is a multiple of UpdateStep (0 always).
    virtual void ShowProgress(int count) = 0;
    // Moves the display to count at once (the job's end).
    virtual void SetPosition(int count) = 0;
    virtual void Clear() = 0;
    virtual void SetNotifyText(const std::string& text) = 0;
    virtual void SetMessageText(const std::string& text) = 0;

    // 0 becomes 1.
    void SetUpdateStep(int step) { UpdateStep = step == 0 ? 1 : step; }
    int GetUpdateStep() const { return UpdateStep; }
    void SetEstimated(bool estimated) { Estimated = estimated; }
    bool IsEstimated() const { return Estimated; }
    void SetStartTick(double tick) { StartTick = tick; }
    double GetStartTick() const { return StartTick; }
    const std::string& GetUnitText() const { return UnitText; }

protected:
    // Milliseconds of the job's start, on the clock of CurrentTickMs.
    double StartTick = 0;
    int UpdateStep = 1;
    std::string UnitText = "records";
    bool Estimated = false;
};
