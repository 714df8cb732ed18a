/*
 * Runs an SSH tunnel. Start connects the session, checks the server key before logging in, binds a
 * local listener (moving to the next port on failure) and starts forwarding to DestPort over the
 * session's handle. Stop closes the forwarder before the session. Start and the destructor both
 * call Stop, so each start begins with nothing open. On any failure in Start, whatever it opened
 * is closed before the error goes on.
 */
#include "db/USSHConnection.h"

#include "core/UAppUtils.h"
#include "core/ULog.h"
#include "core/ULogger.h"
#include "platform/ssh/USshPortForwarder.h"
#include "platform/ssh/USshSession.h"

#include <filesystem>
#include <stdexcept>

// The known-hosts folder defaults to the application data folder.
TSSHConnection::TSSHConnection()
    : KeyStoragePath(GetAppDataDir()), Client(std::make_unique<TSshSession>()),
      Channel(std::make_unique<TSshPortForwarder>())
{
}

TSSHConnection::~TSSHConnection()
{
    Stop();
}

std::string TSSHConnection::HostKeyQuestion(const std::string& md5Fingerprint, int bits)
{
    return "The authenticity of server can not be verified.\r\nFingerprint for the key received from server: " +
           md5Fingerprint + ".\r\n" + "Key length: " + std::to_string(bits) + " bits.\r\n" +
           "Are you sure you want to continue connecting?";
}

std::string TSSHConnection::GetKnownHostsFile() const
{
    // Adds a slash only when the folder is not empty and lacks one; an empty folder gives the bare
    // file name.
    std::string folder = KeyStoragePath;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + KnownHostsFileName;
}

void TSSHConnection::Start()
{
    Stop();
    // The hook is set before Connect so that it is in place while the connect waits.
    Client->SetWaitHook(WaitHook);
    Client->Connect(HostName, Port, UserName, TimeoutSeconds, GetKnownHostsFile());
    // A failed login closes the session before the error goes on, so no half-open connection
    // stays.
    try {
        Login();
    } catch (...) {
        Client->Disconnect();
        throw;
    }

    std::string reason;
    bool bound = false;
    // Example: with LocalPort 4217 busy, 4218 is tried next and the loop stops once a port binds.
    // When all three ports fail, LocalPort is left at 4220 and the bind error is raised.
    for (int attempt = 0; attempt < BindAttempts && !bound; ++attempt) {
        bound = Channel->Listen(LocalPort, reason);
        if (!bound) {
            TLog::Global()->Debug("SSH tunnel: can not listen on 127.0.0.1:" + std::to_string(LocalPort) + ": " +
                                  reason);
            ++LocalPort;
        }
    }
    if (!bound) {
        Client->Disconnect();
        throw std::runtime_error(BindErrorText);
    }
    // Reads back the port the listener reports, so LocalPort names the port in use.
    LocalPort = Channel->GetListenPort();
    try {
        Channel->Start(Client->GetHandle(), HostName, DestPort, TimeoutSeconds);
    } catch (...) {
        // Stop rather than Disconnect alone, because the listener is open by now as well.
        Stop();
        throw;
    }
    TLog::Global()->Debug("SSH tunnel: 127.0.0.1:" + std::to_string(LocalPort) + " to port " +
                          std::to_string(DestPort) + " through " + Client->GetServerText());
}

void TSSHConnection::Login()
{
    // The host key is checked before authenticating, so no credentials go to a server whose key is
    // changed or declined.
    CheckServerKey();
    if (Authentication == "Password")
        Client->AuthenticateWithPassword(Password);
    else
        Client->AuthenticateWithKeyFile(PrivateKeyFile, Password);
}

void TSSHConnection::CheckServerKey()
{
    switch (Client->CheckHostKey()) {
    case TSshHostKeyState::Known:
        return;
    case TSshHostKeyState::Changed:
        throw std::runtime_error("The host key of SSH server " + Client->GetServerText() +
                                 " differs from the stored one (MD5 fingerprint now " +
                                 Client->HostKeyMd5Fingerprint() +
                                 "). The connection is refused: someone may be intercepting it. If the server's "
                                 "key was changed on purpose, remove its old entry from \"" +
                                 GetKnownHostsFile() + "\".");
    case TSshHostKeyState::Unknown:
        break;
    }
    const std::string question = HostKeyQuestion(Client->HostKeyMd5Fingerprint(), Client->HostKeyBits());
    const std::string refusal = "The host key of SSH server " + Client->GetServerText() + " was not accepted.";
    // Without a confirm function an unknown key is refused with a plain runtime error.
    // ESSHHostKeyDeclined is kept for a user's explicit no.
    if (!ConfirmHostKey)
        throw std::runtime_error(refusal);
    if (!ConfirmHostKey(question))
        throw ESSHHostKeyDeclined(refusal);
    std::error_code error;
    // create_directories returns true only when it made the folder, so owner-only permissions are
    // set just on a folder created here. Failures go into error and are not raised.
    if (!KeyStoragePath.empty() && std::filesystem::create_directories(KeyStoragePath, error))
        std::filesystem::permissions(KeyStoragePath, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, error);
    // The key is stored only after the user agreed to it.
    Client->TrustHostKey();
    TLog::Global()->Debug("SSH host key of " + Client->GetServerText() + " stored in " + GetKnownHostsFile());
}

void TSSHConnection::Stop()
{
    // Read before anything closes, so the log line is written only when a session was open.
    const bool wasOpen = Client->IsOpen();
    Channel->Stop();
    // The end reason is read after the forwarder stops and before the session goes.
    const std::string endReason = Channel->GetEndReason();
    Client->Disconnect();
    if (wasOpen)
        TLog::Global()->Debug("SSH tunnel stopped" + (endReason.empty() ? std::string(".") : ": " + endReason));
}

bool TSSHConnection::IsConnected() const
{
    // The connection state follows the forwarder, not the session.
    return Channel->IsRunning();
}
