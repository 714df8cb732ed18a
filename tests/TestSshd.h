#pragma once
// An OpenSSH server, a TCP echo server and socket helpers on 127.0.0.1 for
// the SSH tunnel tests. Every wait is bounded.
#include "TestSupport.h"

#include <QProcess>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

// Why no test sshd can run on this machine; empty when one can.
std::string SshdUnavailableReason();

#define SKIP_WITHOUT_SSHD()                                  \
    do {                                                     \
        const std::string skipReason = SshdUnavailableReason(); \
        if (!skipReason.empty())                             \
            GTEST_SKIP() << skipReason;                      \
    } while (0)

// sshd running as the current user's server on 127.0.0.1 with throw-away
// keys in its own temporary folder; the current user logs in with UserKeyFile.
class TTestSshd {
public:
    // hostKeyType as ssh-keygen's -t ("ed25519", "rsa", "ecdsa"), bits 0 for its default.
    explicit TTestSshd(const std::string& hostKeyType = "ed25519", int hostKeyBits = 0);
    ~TTestSshd();
    TTestSshd(const TTestSshd&) = delete;
    TTestSshd& operator=(const TTestSshd&) = delete;

    // Starts sshd on port (0: a free port) with extra sshd_config lines.
    // Throws with sshd's output when it is not accepting within 10 seconds.
    void Start(int port = 0, const std::string& extraConfig = {});
    void Stop();
    // A new host key of the same type, shown from the next Start on.
    void NewHostKey();

    int Port() const { return ServerPort; }
    std::string UserName() const;
    const std::string& UserKeyFile() const { return UserKey; }
    // One more key pair whose public half the server accepts.
    std::string AddUserKey(const std::string& name, const std::string& passphrase);
    // A valid key pair the server does not know.
    std::string StrangerKeyFile();
    // The host key's MD5 fingerprint (hex pairs with colons) and bits, as
    // ssh-keygen reports them.
    std::string HostKeyMd5Fingerprint() const;
    int HostKeyBits() const;

private:
    std::string GenerateKey(const std::string& name, const std::string& passphrase, const std::string& type,
                            int bits);
    std::string Log() const;

    TTempDir Dir;
    std::string HostKeyType;
    int HostKeyLength;
    std::string HostKey;
    std::string UserKey;
    int HostKeyCount = 0;
    int ServerPort = 0;
    std::unique_ptr<QProcess> Process;
};

// Echoes every byte back on each connection and half-closes after the
// client's end of stream.
class TTestEchoServer {
public:
    TTestEchoServer();
    ~TTestEchoServer();
    TTestEchoServer(const TTestEchoServer&) = delete;
    TTestEchoServer& operator=(const TTestEchoServer&) = delete;
    int Port() const { return ServerPort; }

private:
    void Serve(int fd);

    int ListenFd = -1;
    int ServerPort = 0;
    std::atomic<bool> Stopping{false};
    std::thread Acceptor;
    std::mutex Lock;
    std::vector<int> Connections;
    std::vector<std::thread> Workers;
};

// A server on 127.0.0.1 that accepts connections (the system completes them
// from the listen queue) and never says a word.
class TSilentServer {
public:
    TSilentServer();
    ~TSilentServer();
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;
    int Port() const { return ServerPort; }
    // Takes the next connection from the queue and tells whether the client
    // has closed it (the end of its stream arrives within timeoutSeconds).
    // False when no connection came.
    bool NextConnectionClosedByClient(int timeoutSeconds = 5);

private:
    int ListenFd = -1;
    int ServerPort = 0;
};

// Listening sockets on 127.0.0.1 that keep ports taken.
class TPortBlocker {
public:
    TPortBlocker() = default;
    ~TPortBlocker();
    TPortBlocker(const TPortBlocker&) = delete;
    TPortBlocker& operator=(const TPortBlocker&) = delete;
    bool Block(int port);

private:
    std::vector<int> Sockets;
};

int FreeLoopbackPort();
bool LoopbackPortFree(int port);
// The first of count consecutive free loopback ports, preferring preferred.
int FreeLoopbackPortRun(int count, int preferred);
bool CanConnect(int port);
// A connected socket to 127.0.0.1:port with send and receive time-outs, or -1.
int OpenLoopbackConnection(int port, int timeoutSeconds = 10);
// Sends payload to 127.0.0.1:port (then ends the sending side) while
// reading until the peer closes; returns what came back. Gives up after
// timeoutSeconds without data. Throws when it cannot connect.
std::string EchoRoundTrip(int port, const std::string& payload, int timeoutSeconds = 30);
// Bytes that differ from position to position.
std::string TestPayload(size_t size);
