#pragma once
// The window-mode answer to an unknown SSH host key (see TSSHConnection's
// ConfirmHostKey).
#include <string>

// Shows the question in a modal confirmation box (OK and Cancel) and returns
// true on OK. Outside window mode nobody can answer: it returns false.
bool AskSSHHostKeyTrust(const std::string& question);
