#pragma once
#include <string>

// The exception report of window mode: a modal message box "Error Message"
// with the message.
void ShowExceptionReportDialog(const std::string& message);
