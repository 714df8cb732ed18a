#pragma once
// An SSH client session over libssh: connect and key exchange, the server's
// host key checked against a known-hosts file, and password or public-key
// authentication. Error texts never contain a password or key material.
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

    // Opens the TCP connection and runs the key exchange; no authentication
    // yet. An empty user name means the local user. Blocking calls give up
    // after timeoutSeconds. Throws std::runtime_error on failure.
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

private:
    std::string LastError() const;

    TSshHandle Handle = nullptr;
    std::string ServerText;
    std::string User;
};
