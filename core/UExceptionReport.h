#pragma once
// The one entry for reporting an exception to the user. The window layer
// installs the report dialog at start-up; tests replace it to collect the
// reports. Without either the message goes to stderr.
#include <functional>
#include <string>

void ShowExceptionReport(const std::string& message);

using TExceptionReportHandler = std::function<void(const std::string&)>;
// The window layer's report (the dialog); an empty function removes it.
void SetExceptionReportDialog(TExceptionReportHandler dialog);
// Replaces how reports are shown, before the dialog (tests answer them
// without a person); an empty function restores the default. Returns the
// previous handler.
TExceptionReportHandler SetExceptionReportHandler(TExceptionReportHandler handler);
