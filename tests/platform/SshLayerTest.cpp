/*
 * Exercises the SSH session and port forwarder against a throwaway sshd. It covers host-key trust
 * states, connect and login error texts, concurrent echo traffic through a tunnel, and the two
 * ways a forwarder ends. The two forwarder tests at the top need no server; the fixture tests
 * share a temporary folder that holds known_hosts. StartForwarding connects, logs in with the
 * server's user key, listens on an ephemeral loopback port and starts the forwarder, in that
 * order. ListeningAddresses reads the kernel's socket tables to check which interfaces a port is
 * bound on.
 */
#include "TestSshd.h"

#include "platform/ssh/USshPortForwarder.h"
#include "platform/ssh/USshSession.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {
// The local addresses (dotted) of TCP sockets listening on port, read from
// the kernel's tables; IPv6 listeners are given as "v6:" + their hex address.
std::vector<std::string> ListeningAddresses(int port)
{
    std::vector<std::string> found;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream in(table);
        std::string line;
        std::getline(in, line);  // header
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state;
            // Each row holds the slot, the local address:port, the remote address:port and the
            // state in hex; the rest of the row is ignored.
            fields >> slot >> local >> remote >> state;
            const size_t colon = local.find(':');
            // State 0A is the listening state; the port is the hex after the colon, so "0016" is
            // port 22.
            if (state != "0A" || colon == std::string::npos || std::stoi(local.substr(colon + 1), nullptr, 16) != port)
                continue;
            const std::string hex = local.substr(0, colon);
            // An IPv4 address is 8 hex digits; anything longer is an IPv6 address and is kept as
            // hex.
            if (hex.size() != 8) {
                found.push_back("v6:" + hex);
                continue;
            }
            const unsigned long value = std::stoul(hex, nullptr, 16);  // little-endian in the table
            found.push_back(std::to_string(value & 0xFF) + "." + std::to_string((value >> 8) & 0xFF) + "." +
                            std::to_string((value >> 16) & 0xFF) + "." + std::to_string(value >> 24));
        }
    }
    return found;
}

// Only exceptions derived from std::exception are caught; their what() text is returned. "(no
// error)" lets a test compare against an expected message either way.
std::string ErrorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

// Polls every 20 ms and returns true as soon as the condition holds; it returns false once the
// deadline has passed with the condition still false.
bool WaitFor(const std::function<bool()>& condition, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}
}

TEST(SshPortForwarder, ListensOnTheLoopbackInterfaceOnly)
{
    TSshPortForwarder forwarder;
    std::string error;
    // Port 0 lets the system pick a free port, which is read back with GetListenPort.
    ASSERT_TRUE(forwarder.Listen(0, error)) << error;
    const int port = forwarder.GetListenPort();
    ASSERT_GT(port, 0);
    // Exactly one listener is expected: IPv4 loopback, with no wildcard or IPv6 socket.
    EXPECT_EQ(ListeningAddresses(port), std::vector<std::string>{"127.0.0.1"});
    // Listening alone does not make the forwarder running; in the later test it reports running
    // only after Start.
    EXPECT_FALSE(forwarder.IsRunning());
    forwarder.Stop();
    // A second Stop must be harmless. Afterwards no listener remains and the port reads back as 0.
    forwarder.Stop();
    EXPECT_TRUE(ListeningAddresses(port).empty());
    EXPECT_EQ(forwarder.GetListenPort(), 0);
}

TEST(SshPortForwarder, PortThatCannotBeBoundGivesItsReason)
{
    TPortBlocker blocker;
    const int taken = FreeLoopbackPort();
    ASSERT_TRUE(blocker.Block(taken));
    TSshPortForwarder forwarder;
    std::string error;
    EXPECT_FALSE(forwarder.Listen(taken, error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    // 70000 is above the largest TCP port, 65535, so it is rejected with its own message.
    EXPECT_FALSE(forwarder.Listen(70000, error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    // Both Listen calls failed, so this forwarder has no socket; starting it with a null session
    // must raise std::logic_error.
    EXPECT_THROW(forwarder.Start(nullptr, "127.0.0.1", 1, 1), std::logic_error);
}

class SshLayerTest : public ::testing::Test {
protected:
    void SetUp() override { SKIP_WITHOUT_SSHD(); }

    void Connect(TSshSession& session, const TTestSshd& sshd, int port = 0)
    {
        // Port 0 means the test server's own port. known_hosts lives in the per-test folder, so
        // host-key trust never carries from one test to another.
        session.Connect("127.0.0.1", port ? port : sshd.Port(), sshd.UserName(), 10, Store.File("known_hosts"));
    }

    // Logs session in and forwards a free loopback port to destPort.
    void StartForwarding(TSshSession& session, TSshPortForwarder& forwarder, const TTestSshd& sshd, int destPort)
    {
        Connect(session, sshd);
        session.AuthenticateWithKeyFile(sshd.UserKeyFile(), "");
        std::string error;
        if (!forwarder.Listen(0, error))
            throw std::runtime_error("cannot listen: " + error);
        // Start takes the handle of the already authenticated session, so the login above must
        // come first.
        forwarder.Start(session.GetHandle(), "127.0.0.1", destPort, 10);
    }

    TTempDir Store;
};

TEST_F(SshLayerTest, HostKeyIsUnknownThenKnownThenChanged)
{
    const struct {
        const char* Type;
        int Bits;
    } cases[] = {{"ed25519", 256}, {"rsa", 2048}, {"ecdsa", 384}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Type);
        // ed25519 keys have a fixed size, so that type is generated with bits 0; the other types
        // get the size their case expects.
        TTestSshd sshd(c.Type, c.Type == std::string("ed25519") ? 0 : c.Bits);
        sshd.Start();
        TSshSession session;
        Connect(session, sshd);
        EXPECT_EQ(session.CheckHostKey(), TSshHostKeyState::Unknown);
        EXPECT_EQ(session.HostKeyMd5Fingerprint(), sshd.HostKeyMd5Fingerprint());
        EXPECT_EQ(session.HostKeyBits(), c.Bits);
        EXPECT_EQ(sshd.HostKeyBits(), c.Bits);
        // Trusting records the key in known_hosts, so the next connect reports it as Known.
        session.TrustHostKey();

        Connect(session, sshd);
        EXPECT_EQ(session.CheckHostKey(), TSshHostKeyState::Known);
        session.Disconnect();

        const int port = sshd.Port();
        // The server restarts on the same port with a new key, so the stored entry for this host
        // and port no longer matches and the state is Changed rather than Unknown.
        sshd.NewHostKey();
        sshd.Start(port);
        Connect(session, sshd);
        EXPECT_EQ(session.CheckHostKey(), TSshHostKeyState::Changed);
    }
}

TEST_F(SshLayerTest, ConnectAndLoginFailuresAreClear)
{
    TTestSshd sshd;
    sshd.Start();
    TSshSession session;
    // Nothing listens on a free port, so the connect is refused and its message names host and
    // port.
    const int closedPort = FreeLoopbackPort();
    EXPECT_NE(ErrorOf([&] { Connect(session, sshd, closedPort); })
                  .find("Can not connect to SSH server 127.0.0.1:" + std::to_string(closedPort) + "."),
              std::string::npos);
    EXPECT_FALSE(session.IsOpen());
    EXPECT_EQ(ErrorOf([&] { session.Connect("", 22, "", 10, Store.File("known_hosts")); }),
              "No SSH server host name given.");

    const std::string notAKey = Store.File("not_a_key");
    WriteWholeFile(notAKey, "hello\n");
    const std::string stranger = sshd.StrangerKeyFile();
    const struct {
        const char* Name;
        std::function<void(TSshSession&)> Login;
        const char* Expected;
    } cases[] = {
        {"wrong password", [](TSshSession& s) { s.AuthenticateWithPassword("Not-The-Password-42"); },
         "SSH password authentication failed for user \""},
        {"missing key file", [&](TSshSession& s) { s.AuthenticateWithKeyFile(Store.File("none"), ""); },
         "not found"},
        {"no key file", [](TSshSession& s) { s.AuthenticateWithKeyFile("", ""); },
         "No SSH private key file given"},
        {"not a key", [&](TSshSession& s) { s.AuthenticateWithKeyFile(notAKey, ""); },
         "Can not read the SSH private key file"},
        {"unknown key", [&](TSshSession& s) { s.AuthenticateWithKeyFile(stranger, ""); },
         "SSH public-key authentication failed for user \""},
    };
    for (const auto& c : cases) {
        Connect(session, sshd);
        const std::string error = ErrorOf([&] { c.Login(session); });
        EXPECT_NE(error.find(c.Expected), std::string::npos) << c.Name << ": " << error;
        // The password must not appear in any case's error text, not only in the wrong-password
        // case.
        EXPECT_EQ(error.find("Not-The-Password-42"), std::string::npos) << c.Name;
    }
    Connect(session, sshd);
    // After all the failures, a correct key login on a fresh connection still succeeds, and a
    // double Disconnect must not fail.
    EXPECT_NO_THROW(session.AuthenticateWithKeyFile(sshd.UserKeyFile(), ""));
    session.Disconnect();
    session.Disconnect();
}

TEST_F(SshLayerTest, ForwarderCarriesConcurrentStreamsAndStopsCleanly)
{
    TTestSshd sshd;
    sshd.Start();
    TTestEchoServer echo;
    TSshSession session;
    TSshPortForwarder forwarder;
    StartForwarding(session, forwarder, sshd, echo.Port());
    const int port = forwarder.GetListenPort();
    EXPECT_TRUE(forwarder.IsRunning());

    // The payloads are short, 1 MiB, 100000 bytes and empty; each runs on its own connection
    // through the same tunnel at the same time.
    const std::string payloads[] = {"hello", TestPayload(1 << 20), TestPayload(100000), ""};
    std::vector<std::future<std::string>> results;
    for (const auto& payload : payloads)
        results.push_back(std::async(std::launch::async, [port, &payload] { return EchoRoundTrip(port, payload); }));
    for (size_t i = 0; i < results.size(); ++i) {
        const std::string back = results[i].get();
        EXPECT_EQ(back.size(), payloads[i].size()) << i;
        // Comparing with == keeps a failure report to the payload index instead of printing
        // megabytes of text.
        EXPECT_TRUE(back == payloads[i]) << "payload " << i << " came back changed";
    }

    // A destination nobody listens on: the client is closed, the tunnel stays.
    TSshSession second;
    TSshPortForwarder refused;
    // A second session and forwarder on the same server, aimed at a port with no listener.
    StartForwarding(second, refused, sshd, FreeLoopbackPort());
    // The empty reply shows the client connection was closed, and the forwarder stays running
    // afterwards.
    EXPECT_EQ(EchoRoundTrip(refused.GetListenPort(), "lost", 10), "");
    EXPECT_TRUE(refused.IsRunning());

    // Stop with a client still connected and idle.
    const int idle = OpenLoopbackConnection(port);
    ASSERT_GE(idle, 0);
    EXPECT_EQ(EchoRoundTrip(port, "x", 10), "x");  // the idle client has been taken on by now
    forwarder.Stop();
    EXPECT_FALSE(forwarder.IsRunning());
    // A stop asked for by the caller leaves the end reason empty, unlike a drop by the server.
    EXPECT_TRUE(forwarder.GetEndReason().empty());
    char byte;
    EXPECT_LE(::recv(idle, &byte, 1, 0), 0);  // closed by the stop
    ::close(idle);
    // Stop also closes the listening socket, so new connections are refused.
    EXPECT_FALSE(CanConnect(port));
    forwarder.Stop();
}

TEST_F(SshLayerTest, ForwarderEndsWhenTheServerDropsTheConnection)
{
    TTestSshd sshd;
    // The server closes a connection that has had no channel for a second.
    sshd.Start(0, "UnusedConnectionTimeout 1");
    TSshSession session;
    TSshPortForwarder forwarder;
    // No client ever connects, so no channel is opened and the server's one-second
    // unused-connection timeout closes the SSH connection.
    StartForwarding(session, forwarder, sshd, 9);
    const int port = forwarder.GetListenPort();
    // Allows up to 20 seconds for the forwarder to notice the drop and stop by itself.
    ASSERT_TRUE(WaitFor([&] { return !forwarder.IsRunning(); }, 20));
    EXPECT_NE(forwarder.GetEndReason().find("The SSH connection was closed."), std::string::npos)
        << forwarder.GetEndReason();
    EXPECT_FALSE(CanConnect(port));
    forwarder.Stop();
    // Stop after the forwarder has already ended must still leave no listener on the port.
    EXPECT_TRUE(ListeningAddresses(port).empty());
}
