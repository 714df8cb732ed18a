#pragma once
// The SSH tunnel of a database logon: an SSH connection to HostName:Port and
// a local port forwarding from 127.0.0.1:LocalPort to DestPort on the SSH
// server host (destination host HostName, as the server resolves it).
//
// The listener binds the loopback interface only, so no other machine can
// use the tunnel. Host keys are checked against a known-hosts file in
// KeyStoragePath: a known key passes, an unknown key is trusted only when
// ConfirmHostKey says so (and is then stored), a changed key is refused.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

class TSshSession;
class TSshPortForwarder;

// Answers the question whether to trust a host key that is not stored yet;
// true trusts it. An empty function refuses every unknown key.
using TSSHHostKeyConfirm = std::function<bool(const std::string& question)>;

// The user answered no to the question about an unknown host key: no
// credentials went to the server. A choice, not a fault.
class ESSHHostKeyDeclined : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs between the tries of a connect step that waits on the SSH server;
// false gives the attempt up (Start then raises EAbort).
using TSSHWaitHook = std::function<bool()>;

class TSSHConnection {
public:
    static constexpr int DefaultLocalPort = 4217;
    static constexpr int BindAttempts = 3;
    // Connect, login and channel-open time-out by default.
    static constexpr int DefaultTimeoutSeconds = 15;
    static constexpr const char* KnownHostsFileName = "ssh_known_hosts";
    static constexpr const char* BindErrorText = "Can not use SSH tunneling: bind listen port error.";

    TSSHConnection();
    ~TSSHConnection();
    TSSHConnection(const TSSHConnection&) = delete;
    TSSHConnection& operator=(const TSSHConnection&) = delete;

    // Stops what runs, connects and logs in to the SSH server, checks its
    // host key, then listens on LocalPort; when that port cannot be bound it
    // tries the next port, three attempts in all. LocalPort keeps the port in
    // use (or the one after the last attempt). Throws std::runtime_error
    // (ESSHHostKeyDeclined when ConfirmHostKey said no), or EAbort when
    // WaitHook gave the attempt up; a failed or given-up attempt leaves no
    // connection and no listener behind.
    void Start();
    // Closes the forwarding channels, the listener and the SSH connection.
    // Safe when nothing is open and when called twice.
    void Stop();
    // True while the tunnel forwards (false once the SSH connection is lost).
    bool IsConnected() const;

    // The question asked for an unknown host key.
    static std::string HostKeyQuestion(const std::string& md5Fingerprint, int bits);
    std::string GetKnownHostsFile() const;

    std::string HostName;
    int Port = 0;
    std::string UserName;
    // "Password" selects password authentication; any other text selects
    // public-key authentication with PrivateKeyFile (Password, when set,
    // is then the key file's passphrase).
    std::string Authentication = "Password";
    std::string Password;
    int LocalPort = DefaultLocalPort;
    int DestPort = 0;
    std::string PrivateKeyFile;
    // Folder of the known-hosts file; the configuration folder by default.
    std::string KeyStoragePath;
    TSSHHostKeyConfirm ConfirmHostKey;
    // Connect, login and channel-open time-out, each step on its own.
    int TimeoutSeconds = DefaultTimeoutSeconds;
    // Called while the connect waits on the server (empty: it just waits).
    TSSHWaitHook WaitHook;

private:
    void Login();
    void CheckServerKey();

    std::unique_ptr<TSshSession> Client;
    std::unique_ptr<TSshPortForwarder> Channel;
};
