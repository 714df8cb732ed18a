/*
 * Provides servers and socket helpers for SSH and port-forwarding tests, all on 127.0.0.1.
 * TTestSshd generates keys with ssh-keygen in its folder Dir, writes an sshd_config and runs the
 * OpenSSH server in the foreground, logging to a file. TTestEchoServer echoes each connection on
 * its own thread, and TSilentServer accepts but never answers. TPortBlocker holds ports, and the
 * free-function helpers find free ports, connect with time-outs and push a payload through an
 * echo.
 */
#include "TestSshd.h"

#include "core/UTextConv.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace {
// SshdUnavailableReason checks this path, so tests can skip when it is absent.
const char* const SshdProgram = "/usr/sbin/sshd";

std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // Waits at most 10 s to start and 60 s to finish; a hung tool is killed and reaped before the
    // throw.
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        throw std::runtime_error(FromQ(program) + " did not run to its end");
    }
    const std::string output = process.readAll().toStdString();
    // Standard error is merged into the output, so a failure message carries the tool's complaint.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(FromQ(program) + " failed: " + output);
    return output;
}

QString KeygenProgram()
{
    // Empty when ssh-keygen is not on PATH.
    return QStandardPaths::findExecutable(QStringLiteral("ssh-keygen"));
}

sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A listening socket on 127.0.0.1:port (0: any free port), or -1.
int ListenOn(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = LoopbackAddress(port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads back the port the system chose when 0 was bound.
int BoundPort(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// After this, a blocked recv or send returns -1 with a time-out error instead of waiting forever.
void SetTimeouts(int fd, int seconds)
{
    timeval timeout{};
    timeout.tv_sec = seconds;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

}

int OpenLoopbackConnection(int port, int timeoutSeconds)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // Set before connect, so all later reads and writes on the socket are bounded.
    SetTimeouts(fd, timeoutSeconds);
    sockaddr_in address = LoopbackAddress(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Empty when sshd can run here; otherwise a text suitable for a test skip message.
std::string SshdUnavailableReason()
{
    if (!QFileInfo(QString::fromLatin1(SshdProgram)).isExecutable())
        return std::string("the OpenSSH server (") + SshdProgram + ") is not installed";
    if (KeygenProgram().isEmpty())
        return "ssh-keygen is not installed";
    if (::geteuid() == 0) {
        // Run as root, sshd separates privileges into this folder as user "sshd".
        struct stat info {};
        // An existing folder is accepted as is; only a missing one is created.
        if (::stat("/run/sshd", &info) != 0 && ::mkdir("/run/sshd", 0755) != 0)
            return "sshd needs its privilege-separation folder /run/sshd, which is missing and cannot be created";
        if (!::getpwnam("sshd"))
            return "sshd running as root needs the user \"sshd\", which does not exist";
    }
    return {};
}

TTestSshd::TTestSshd(const std::string& hostKeyType, int hostKeyBits)
    : HostKeyType(hostKeyType), HostKeyLength(hostKeyBits)
{
    NewHostKey();
    // The login key has no passphrase, and it is the only entry written to authorized_keys.
    UserKey = GenerateKey("user_key", "", "ed25519", 0);
    WriteWholeFile(Dir.File("authorized_keys"), ReadWholeFile(UserKey + ".pub"));
}

TTestSshd::~TTestSshd()
{
    Stop();
}

std::string TTestSshd::GenerateKey(const std::string& name, const std::string& passphrase, const std::string& type,
                                   int bits)
{
    const std::string file = Dir.File(name);
    // An empty passphrase after -N writes an unencrypted key; ssh-keygen writes file and file.pub.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-t"), ToQ(type), QStringLiteral("-N"),
                          ToQ(passphrase), QStringLiteral("-C"), QStringLiteral("quillary-test"),
                          QStringLiteral("-f"), ToQ(file)};
    // Bits are passed only when given, so ed25519 keys get no -b.
    if (bits > 0)
        arguments << QStringLiteral("-b") << QString::number(bits);
    RunTool(KeygenProgram(), arguments);
    return file;
}

void TTestSshd::NewHostKey()
{
    // The counter gives each new host key its own file name, so no earlier key file is
    // overwritten; the running server keeps the old key until the next Start writes the config
    // again.
    HostKey = GenerateKey("host_key_" + std::to_string(++HostKeyCount), "", HostKeyType, HostKeyLength);
}

std::string TTestSshd::AddUserKey(const std::string& name, const std::string& passphrase)
{
    const std::string file = GenerateKey(name, passphrase, "ed25519", 0);
    // Appends, so earlier keys remain authorized.
    WriteWholeFile(Dir.File("authorized_keys"),
                   ReadWholeFile(Dir.File("authorized_keys")) + ReadWholeFile(file + ".pub"));
    return file;
}

std::string TTestSshd::StrangerKeyFile()
{
    // Never added to authorized_keys, so the server refuses it.
    return GenerateKey("stranger_key", "", "ed25519", 0);
}

std::string TTestSshd::UserName() const
{
    // sshd authenticates as the user running the tests; empty when no entry exists.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : "";
}

std::string TTestSshd::Log() const
{
    return ReadWholeFile(Dir.File("sshd.log"));
}

void TTestSshd::Start(int port, const std::string& extraConfig)
{
    // Restarting always ends the previous server first.
    Stop();
    // A free port picked here is only free at this moment; another process could take it before
    // sshd binds.
    ServerPort = port > 0 ? port : FreeLoopbackPort();
    const std::string config = Dir.File("sshd_config");
    // extraConfig comes last, after the fixed settings.
    WriteWholeFile(config, "Port " + std::to_string(ServerPort) +
                               "\n"
                               "ListenAddress 127.0.0.1\n"
                               "HostKey \"" + HostKey + "\"\n"
                               "PidFile \"" + Dir.File("sshd.pid") + "\"\n"
                               "AuthorizedKeysFile \"" + Dir.File("authorized_keys") + "\"\n"
                               "UsePAM no\n"
                               "StrictModes no\n"
                               "PubkeyAuthentication yes\n"
                               "PasswordAuthentication yes\n"
                               "KbdInteractiveAuthentication no\n"
                               "PermitRootLogin prohibit-password\n"
                               "AllowTcpForwarding yes\n"
                               "LogLevel VERBOSE\n" +
                               extraConfig + "\n");
    Process = std::make_unique<QProcess>();
    Process->setProcessChannelMode(QProcess::MergedChannels);
    Process->setStandardOutputFile(ToQ(Dir.File("sshd.log")));
    // -D keeps sshd in the foreground so QProcess controls it; -e sends its log to stderr, which
    // lands in sshd.log.
    Process->start(QString::fromLatin1(SshdProgram),
                   {QStringLiteral("-D"), QStringLiteral("-e"), QStringLiteral("-f"), ToQ(config)});
    if (!Process->waitForStarted(10000))
        throw std::runtime_error("sshd does not start: " + FromQ(Process->errorString()));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls up to 10 s until a TCP connect succeeds; waitForFinished(50) serves as a short sleep
    // that also notices an early exit.
    while (std::chrono::steady_clock::now() < deadline) {
        if (Process->state() == QProcess::NotRunning)
            throw std::runtime_error("sshd ended at once: " + Log());
        if (CanConnect(ServerPort))
            return;
        Process->waitForFinished(50);
    }
    throw std::runtime_error("sshd does not accept connections: " + Log());
}

void TTestSshd::Stop()
{
    if (!Process)
        return;
    if (Process->state() != QProcess::NotRunning) {
        Process->terminate();
        // Asks with SIGTERM, then kills after 5 s.
        if (!Process->waitForFinished(5000)) {
            Process->kill();
            Process->waitForFinished(5000);
        }
    }
    Process.reset();
}

std::string TTestSshd::HostKeyMd5Fingerprint() const
{
    // "256 MD5:aa:bb:... comment (ED25519)"
    const std::string line =
        RunTool(KeygenProgram(), {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("md5"),
                                  QStringLiteral("-f"), ToQ(HostKey + ".pub")});
    const size_t start = line.find("MD5:");
    if (start == std::string::npos)
        throw std::runtime_error("unexpected ssh-keygen output: " + line);
    // Cuts from after "MD5:" up to the next space; in the sample line above this gives
    // "aa:bb:...".
    return line.substr(start + 4, line.find(' ', start) - start - 4);
}

int TTestSshd::HostKeyBits() const
{
    // The listing starts with the key size, e.g. "256 MD5:...", so stoi reads just that leading
    // number.
    return std::stoi(RunTool(KeygenProgram(), {QStringLiteral("-l"), QStringLiteral("-f"), ToQ(HostKey + ".pub")}));
}

TTestEchoServer::TTestEchoServer()
{
    // Port 0 lets the system choose; the chosen port is read back into ServerPort.
    ListenFd = ListenOn(0);
    if (ListenFd < 0)
        throw std::runtime_error("the echo server cannot listen");
    ServerPort = BoundPort(ListenFd);
    Acceptor = std::thread([this] {
        while (!Stopping) {
            pollfd entry{ListenFd, POLLIN, 0};
            // The 100 ms poll lets the loop notice Stopping within about a tenth of a second.
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            const int fd = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // Bounds reads and writes so a stuck peer cannot hold a worker forever.
            SetTimeouts(fd, 30);
            // The lock guards Connections and Workers against the destructor.
            std::lock_guard<std::mutex> lock(Lock);
            Connections.push_back(fd);
            Workers.emplace_back(&TTestEchoServer::Serve, this, fd);
        }
    });
}

void TTestEchoServer::Serve(int fd)
{
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // Ends on the peer's close, an error or a time-out.
        if (n <= 0)
            break;
        for (ssize_t sent = 0; sent < n;) {
            // Loops because send may take only part; MSG_NOSIGNAL turns a closed peer into an
            // error instead of SIGPIPE.
            const ssize_t m = ::send(fd, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (m <= 0)
                return;
            sent += m;
        }
    }
    ::shutdown(fd, SHUT_WR);
}

TTestEchoServer::~TTestEchoServer()
{
    // The acceptor is joined first, so no worker is added while the rest are shut down.
    Stopping = true;
    Acceptor.join();
    {
        std::lock_guard<std::mutex> lock(Lock);
        // shutdown wakes workers blocked in recv, so the joins below finish.
        for (const int fd : Connections)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& worker : Workers)
        worker.join();
    // Closed only after all joins, so no descriptor number is reused while a worker still uses it.
    for (const int fd : Connections)
        ::close(fd);
    ::close(ListenFd);
}

// Listens but never accepts on its own, so clients connect and then wait for an answer that never
// comes.
TSilentServer::TSilentServer() : ListenFd(ListenOn(0))
{
    if (ListenFd < 0)
        throw std::runtime_error("no free loopback port");
    ServerPort = BoundPort(ListenFd);
}

TSilentServer::~TSilentServer()
{
    ::close(ListenFd);
}

bool TSilentServer::NextConnectionClosedByClient(int timeoutSeconds)
{
    pollfd listener{ListenFd, POLLIN, 0};
    // Checks without waiting whether a connection is queued; none gives false.
    if (::poll(&listener, 1, 0) <= 0)
        return false;
    const int fd = ::accept(ListenFd, nullptr, nullptr);
    if (fd < 0)
        return false;
    bool closed = false;
    char buffer[4096];
    for (;;) {
        pollfd client{fd, POLLIN, 0};
        // Incoming data is discarded; a quiet spell of timeoutSeconds ends the wait with false.
        if (::poll(&client, 1, timeoutSeconds * 1000) <= 0)
            break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) {
            // An orderly close or a reset both count as the client having closed.
            closed = n == 0 || errno == ECONNRESET;
            break;
        }
    }
    ::close(fd);
    return closed;
}

TPortBlocker::~TPortBlocker()
{
    // The ports stay taken until the blocker is destroyed.
    for (const int fd : Sockets)
        ::close(fd);
}

bool TPortBlocker::Block(int port)
{
    const int fd = ListenOn(port);
    // Only successfully bound ports are kept; a false return means the port was already in use.
    if (fd >= 0)
        Sockets.push_back(fd);
    return fd >= 0;
}

int FreeLoopbackPort()
{
    // The socket is closed right away, so the port is merely likely to stay free.
    const int fd = ListenOn(0);
    if (fd < 0)
        throw std::runtime_error("no free loopback port");
    const int port = BoundPort(fd);
    ::close(fd);
    return port;
}

bool LoopbackPortFree(int port)
{
    // Tests freedom by binding and closing again.
    const int fd = ListenOn(port);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

int FreeLoopbackPortRun(int count, int preferred)
{
    // True when count consecutive ports starting at first can all be bound, none above 65535.
    // Example: count 3, first 40000 checks 40000, 40001 and 40002.
    auto runFree = [count](int first) {
        for (int i = 0; i < count; ++i)
            if (first + i > 65535 || !LoopbackPortFree(first + i))
                return false;
        return true;
    };
    if (runFree(preferred))
        return preferred;
    // Falls back to system-picked starting ports, up to 50 tries, before throwing.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int first = FreeLoopbackPort();
        if (runFree(first))
            return first;
    }
    throw std::runtime_error("no run of free loopback ports");
}

bool CanConnect(int port)
{
    // Only a TCP connect within 5 s; nothing is sent.
    const int fd = OpenLoopbackConnection(port, 5);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

std::string EchoRoundTrip(int port, const std::string& payload, int timeoutSeconds)
{
    const int fd = OpenLoopbackConnection(port, timeoutSeconds);
    if (fd < 0)
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port) + ": " +
                                 std::strerror(errno));
    // Sending on its own thread keeps a large payload from stalling: the echo can only return data
    // while this side reads.
    std::thread sender([fd, &payload] {
        for (size_t sent = 0; sent < payload.size();) {
            const ssize_t n = ::send(fd, payload.data() + sent, payload.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            sent += size_t(n);
        }
        ::shutdown(fd, SHUT_WR);
    });
    std::string received;
    char buffer[65536];
    // Reads until end of stream, an error or the socket time-out; whatever arrived is returned.
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        received.append(buffer, size_t(n));
    }
    sender.join();
    ::close(fd);
    return received;
}

std::string TestPayload(size_t size)
{
    std::string payload(size, '\0');
    // Fixed seed: every call with the same size gives the same bytes.
    uint32_t state = 2463534242u;
    for (auto& byte : payload) {
        // Three xorshift steps per byte; the low eight bits of the state become the byte.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state & 0xFF);
    }
    return payload;
}
