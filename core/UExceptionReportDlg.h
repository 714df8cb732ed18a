#pragma once
#include <functional>
#include <string>

// Shows the exception report for a message: in a widget application a modal
// message box, without one the message goes to stderr.
void ShowExceptionReport(const std::string& message);

// Replaces how reports are shown (tests answer them without a person);
// an empty function restores the default. Returns the previous handler.
using TExceptionReportHandler = std::function<void(const std::string&)>;
TExceptionReportHandler SetExceptionReportHandler(TExceptionReportHandler handler);
