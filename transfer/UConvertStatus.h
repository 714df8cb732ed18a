#pragma once
// The status record of one conversion job: counters, ticks, texts and the five
// events through which an outputer follows the job.
#include <functional>
#include <string>

// Milliseconds of a monotonic clock (not the time of day); differences of two
// readings are elapsed times. The clock of every job tick.
double CurrentTickMs();

class TConvertStatus;

// An event of the status. It receives the status itself; an empty event is
// skipped. An outputer binds itself by assigning the five events
// (TConvertOutputer::Prepare); assigning again replaces the earlier handler.
// A handler must not outlive what it captures: whoever binds an outputer keeps
// it alive while the status can fire, or empties the events first.
using TConvertStatusEvent = std::function<void(TConvertStatus&)>;

// Owned by its converter (TIterativeConverter), one for the converter's whole
// life and reused by every run. The counters are plain fields: a converter
// subclass adds 1 to Failed for each record whose conversion raised.
//
// Events within one run, in order: OnStart; per record OnRecordError (only for
// a failed record) followed by OnProgress; OnAbort at most once, when the
// error limit ends the loop; OnFinish last. When the run fails before the
// status is started, no event fires. OnNotice may fire anywhere between
// OnStart and OnFinish: a note for the log (a renamed file, a folder link not
// followed) that fails nothing.
class TConvertStatus {
public:
    // The value of Total while the number of records is not known (a count
    // that failed or was not possible). Never use 0 for that: a known total of
    // 0 ends the record loop after one record.
    static constexpr int UnknownTotal = -1;

    TConvertStatus() = default;
    TConvertStatus(const TConvertStatus&) = delete;
    TConvertStatus& operator=(const TConvertStatus&) = delete;

    TConvertStatusEvent OnStart;
    TConvertStatusEvent OnFinish;
    TConvertStatusEvent OnRecordError;
    TConvertStatusEvent OnAbort;
    TConvertStatusEvent OnProgress;
    TConvertStatusEvent OnNotice;

    // The total is an estimate (the finish then sets it to Processed).
    bool Estimated = false;
    // Records the job expects; UnknownTotal (-1) when that is not known.
    int Total = 0;
    // Records converted without error so far.
    int Processed = 0;
    // Records whose conversion raised an error.
    int Failed = 0;
    // CurrentTickMs() at Start and at Finish.
    double StartTick = 0;
    double FinishTick = 0;
    // Why the error limit stopped the job; empty otherwise.
    std::string AbortText;
    // The most recent record error: the record's identification, CR LF, the
    // message.
    std::string LastErrorText;
    // What the outcome means for the job's result, shown after the summary
    // (an incomplete merge that kept the older file); empty otherwise.
    std::string FinishNote;
    // Notices of the run, and the most recent one (as LastErrorText).
    int Notices = 0;
    std::string LastNoticeText;

    bool IsTotalKnown() const { return Total >= 0; }

    // Clears Processed, Failed, Notices and the four texts, sets StartTick
    // (to runStartTick when given: the tick at which the run began, so that
    // the elapsed time counts the preparation too) and fires OnStart. Total
    // and Estimated are left as the converter set them.
    void Start();
    void Start(double runStartTick);
    // Sets FinishTick and fires OnFinish.
    void Finish();
    // Milliseconds from StartTick to now (keeps growing after the finish).
    double GetElapsed() const;
    // Total := Processed when the total was an estimate, or when it differs
    // from Processed and no record failed (so an unknown total becomes the
    // count of a run without failures and stays unknown after failures).
    void AlignTotal();

    void FireRecordError() { Fire(OnRecordError); }
    void FireAbort() { Fire(OnAbort); }
    void FireProgress() { Fire(OnProgress); }
    // Notices += 1, LastNoticeText := text, then OnNotice.
    void AddNotice(const std::string& text);

private:
    void Fire(const TConvertStatusEvent& event);
};
