#include "transfer/UConvertStatus.h"

#include <chrono>

double CurrentTickMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TConvertStatus::Start()
{
    Start(CurrentTickMs());
}

void TConvertStatus::Start(double runStartTick)
{
    Processed = 0;
    Failed = 0;
    AbortText.clear();
    LastErrorText.clear();
    Notices = 0;
    LastNoticeText.clear();
    FinishNote.clear();
    StartTick = runStartTick;
    Fire(OnStart);
}

void TConvertStatus::AddNotice(const std::string& text)
{
    ++Notices;
    LastNoticeText = text;
    Fire(OnNotice);
}

void TConvertStatus::Finish()
{
    FinishTick = CurrentTickMs();
    Fire(OnFinish);
}

double TConvertStatus::GetElapsed() const
{
    return CurrentTickMs() - StartTick;
}

void TConvertStatus::AlignTotal()
{
    if ((Total != Processed && Failed == 0) || Estimated)
        Total = Processed;
}

void TConvertStatus::Fire(const TConvertStatusEvent& event)
{
    // A handler may rebind the events of this status while it runs (an
    // outputer prepared from inside a message pump), so call a copy.
    if (const TConvertStatusEvent handler = event)
        handler(*this);
}
