#pragma once
// An SSH client session over libssh: connect and key exchange, the server's
// host key checked against a known-hosts file, and password or public-key
// authentication. Error texts never contain a password or key material.
//
// The session runs in libssh's non-blocking mode: a step that waits on the
// server (connect and key exchange, authentication) is tried again and again,
// with short waits on the socket in between, until it ends or its time-out
// passes. Between the tries the wait hook runs (a window answers its events
// there); when the hook returns false the attempt is given up at once: the
// connection is closed and EAbort is raised.
#include <functional>
#include <string>

struct ssh_session_struct;
using TSshHandle = ssh_session_struct*;

// What the known-hosts file says of the key the server presented.
enum class TSshHostKeyState {
    Known,    // the file holds this very key for the host
    Unknown,  // the file holds no key for the host (or does not exist yet)
    Changed,  // the file holds a different key for the host
};

class TSshSession {
public:
    TSshSession() = default;
    ~TSshSession();
    TSshSession(const TSshSession&) = delete;
    TSshSession& operator=(const TSshSession&) = delete;

    // Runs between the tries of a waiting step; false gives the attempt up.
    // Empty: the steps just wait.
    using TWaitHook = std::function<bool()>;
    void SetWaitHook(TWaitHook hook) { WaitHook = std::move(hook); }
    // The longest wait on the socket between two tries (and two calls of
    // the hook).
    static constexpr int WaitSliceMilliseconds = 20;

    // Opens the TCP connection and runs the key exchange; no authentication
    // yet. An empty user name means the local user. Each step gives up after
    // timeoutSeconds. Throws std::runtime_error on failure, EAbort when the
    // wait hook gave the attempt up.
    void Connect(const std::string& host, int port, const std::string& user, int timeoutSeconds,
                 const std::string& knownHostsFile);

    TSshHostKeyState CheckHostKey();
    // The server key's MD5 fingerprint as colon-separated lower-case hex
    // pairs, and its length in bits.
    std::string HostKeyMd5Fingerprint();
    int HostKeyBits();
    // Adds the server's key to the known-hosts file.
    void TrustHostKey();

    void AuthenticateWithPassword(const std::string& password);
    // Reads the private key from keyFile (passphrase may be empty) and
    // authenticates with it.
    void AuthenticateWithKeyFile(const std::string& keyFile, const std::string& passphrase);

    // Closes the connection; safe when nothing is open.
    void Disconnect();
    bool IsOpen() const { return Handle != nullptr; }
    // The libssh session, for the one thread that drives it after the login.
    TSshHandle GetHandle() const { return Handle; }
    // "host:port" of the server, for messages.
    const std::string& GetServerText() const { return ServerText; }
    // "host:port" as messages name a server (port 22 when none is given).
    static std::string ServerTextOf(const std::string& host, int port);

private:
    std::string LastError() const;
    // Calls step until it answers something other than again, waiting on
    // the socket and calling the wait hook between the tries. Returns the
    // last answer, or again when the time-out passed.
    int Drive(const std::function<int()>& step, int again);
    // Closes the connection and raises EAbort.
    [[noreturn]] void GiveUp();
    // Throws the failure of an authentication that answered rc.
    void CheckAuthentication(int rc, const char* method);

    TSshHandle Handle = nullptr;
    std::string ServerText;
    std::string User;
    int TimeoutSeconds = 15;
    TWaitHook WaitHook;
};
