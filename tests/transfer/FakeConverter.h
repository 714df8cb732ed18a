#pragma once
// A converter over a counted source for the engine's tests: it records every
// step and status event in Trace, fails chosen records and throws from a
// chosen step.
#include "transfer/UIterativeConverter.h"

#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class TFakeConverter : public TIterativeConverter {
public:
    // Records the source offers.
    int Offered = 0;
    // What GetTotalCount stores.
    int TotalToReport = TConvertStatus::UnknownTotal;
    // Numbers (from 1) of the records whose conversion fails with "boom <n>",
    // identified as "rec<n>".
    std::set<int> Failing;
    // Numbers of the records that give the notice "note <n>".
    std::set<int> Noting;
    // Added to Status.Failed per failing record.
    int FailedStep = 1;
    // Steps that throw "fails in <step>": "Prepare", "Start", "GetTotalCount",
    // "HasNext", "Next", "ConvertOneRecord", "AfterLoop", "Finish", "Close".
    std::set<std::string> FailIn;
    bool Skip = false;
    // Called while record n is converted, before it fails or succeeds.
    std::function<void(int)> OnRecord;
    // Slept in Start before the status starts, as a folder scan takes time.
    std::chrono::milliseconds StartWork{0};
    // The clock of the event-processing throttle.
    double Tick = 0;

    std::vector<std::string> Trace;
    // Records taken by Next in the current run.
    int Position = 0;

    // Adds the status events to Trace.
    void TraceEvents()
    {
        Status.OnStart = [this](TConvertStatus&) { Trace.push_back("OnStart"); };
        Status.OnFinish = [this](TConvertStatus&) { Trace.push_back("OnFinish"); };
        Status.OnRecordError = [this](TConvertStatus&) { Trace.push_back("OnRecordError"); };
        Status.OnAbort = [this](TConvertStatus&) { Trace.push_back("OnAbort"); };
        Status.OnProgress = [this](TConvertStatus&) { Trace.push_back("OnProgress"); };
    }

    int Count(const std::string& entry) const
    {
        int n = 0;
        for (const std::string& e : Trace)
            n += e == entry;
        return n;
    }
    int Converted() const
    {
        int n = 0;
        for (const std::string& e : Trace)
            n += e.rfind("Convert ", 0) == 0;
        return n;
    }

protected:
    void Prepare() override
    {
        Step("Prepare");
        Position = 0;
    }
    void Start() override
    {
        Step("Start");
        std::this_thread::sleep_for(StartWork);
        TIterativeConverter::Start();
    }
    void GetTotalCount() override
    {
        Step("GetTotalCount");
        Status.Total = TotalToReport;
    }
    bool HasNext() override
    {
        Fail("HasNext");
        return Position < Offered;
    }
    void Next() override
    {
        ++Position;
        Step("Next " + std::to_string(Position));
        Fail("Next");
    }
    void ConvertOneRecord() override
    {
        Step("Convert " + std::to_string(Position));
        Fail("ConvertOneRecord");
        if (OnRecord)
            OnRecord(Position);
        if (Noting.count(Position))
            Status.AddNotice("rec" + std::to_string(Position) + "\r\nnote " + std::to_string(Position));
        if (Failing.count(Position) == 0)
            return;
        try {
            throw std::runtime_error("boom " + std::to_string(Position));
        } catch (const std::exception& e) {
            Status.Failed += FailedStep;
            RecordError("rec" + std::to_string(Position), e);
        }
    }
    void AfterLoop() override { Step("AfterLoop"); }
    void Finish() override
    {
        Step("Finish");
        TIterativeConverter::Finish();
    }
    void Close() override { Step("Close"); }
    bool SkipConversion() override { return Skip; }
    double CurrentTick() const override { return Tick; }

private:
    void Fail(const std::string& step)
    {
        if (FailIn.count(step))
            throw std::runtime_error("fails in " + step);
    }
    void Step(const std::string& step)
    {
        Trace.push_back(step);
        Fail(step);
    }
};
