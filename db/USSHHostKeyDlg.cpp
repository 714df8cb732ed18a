/*
 * Asks the user, in window mode only, whether to trust an unknown SSH host key.
 */
#include "db/USSHHostKeyDlg.h"

#include "core/UApp.h"
#include "core/UUserServices.h"

bool AskSSHHostKeyTrust(const std::string& question)
{
    if (!TApp::IsGuiMode())
        return false;
    std::string text = question;
    // Drops the carriage return of each line break and keeps the newline; the next search starts
    // at that newline.
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return TUserServices::Get().Ask(text, mbOK | mbCancel, mbCancel, TMsgKind::Confirmation, "Confirm") == mbOK;
}
