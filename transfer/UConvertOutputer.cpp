/*
 * Binds an outputer to the conversion status it follows and writes notice lines.
 */
#include "transfer/UConvertOutputer.h"

#include "transfer/UConvertStatus.h"

#include <stdexcept>

// Example: 1 gives "1 notice, please see log.", and 0 gives "0 notices, please see log.".
std::string NoticeCountText(int notices)
{
    return std::to_string(notices) + (notices == 1 ? " notice" : " notices") + ", please see log.";
}

void TConvertOutputer::Prepare()
{
    // Thrown before any event is touched, so a failed Prepare leaves earlier bindings as they
    // were.
    if (!Status)
        throw std::runtime_error("The outputer has no conversion status to follow.");
    Status->OnRecordError = [this](TConvertStatus& status) { DoRecordError(status); };
    Status->OnAbort = [this](TConvertStatus& status) { DoAbort(status); };
    Status->OnStart = [this](TConvertStatus& status) { DoStart(status); };
    Status->OnFinish = [this](TConvertStatus& status) { DoFinish(status); };
    Status->OnProgress = [this](TConvertStatus& status) { DoProgress(status); };
    Status->OnNotice = [this](TConvertStatus& status) { DoNotice(status); };
}

void TConvertOutputer::DoNotice(TConvertStatus& status)
{
    WriteLine(status.LastNoticeText);
}
