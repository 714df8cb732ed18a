#include "transfer/UConvertOutputer.h"

#include "transfer/UConvertStatus.h"

#include <stdexcept>

void TConvertOutputer::Prepare()
{
    if (!Status)
        throw std::runtime_error("The outputer has no conversion status to follow.");
    Status->OnRecordError = [this](TConvertStatus& status) { DoRecordError(status); };
    Status->OnAbort = [this](TConvertStatus& status) { DoAbort(status); };
    Status->OnStart = [this](TConvertStatus& status) { DoStart(status); };
    Status->OnFinish = [this](TConvertStatus& status) { DoFinish(status); };
    Status->OnProgress = [this](TConvertStatus& status) { DoProgress(status); };
}
