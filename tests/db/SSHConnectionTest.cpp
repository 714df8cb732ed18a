/*
 * Tests TSSHConnection, which forwards a local loopback port through an SSH server to a
 * destination port. The first tests need no server: they check defaults, the host-key question
 * text and the time-out and give-up paths against a server that never answers. The fixture tests
 * start a test sshd and an echo server, or skip when no sshd is available. They cover carrying
 * data, trusting host keys through a known hosts file kept under KeyStoragePath, moving to further
 * local ports when binding fails, and login failures whose messages and log never contain the
 * password or passphrase.
 */
#include "TestSshd.h"

#include "core/UAppUtils.h"
#include "core/UDebugHelper.h"
#include "core/UExceptions.h"
#include "db/USSHConnection.h"
#include "db/USSHHostKeyDlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace {
// Turns a failed Start into its message and a successful one into "(no error)", so a missing
// failure shows up as a mismatch in the comparison.
std::string StartError(TSSHConnection& tunnel)
{
    try {
        tunnel.Start();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}
}

TEST(SSHConnection, NewTunnelHasItsDefaultsAndStopsWhenNothingIsOpen)
{
    TSSHConnection tunnel;
    EXPECT_EQ(tunnel.HostName, "");
    EXPECT_EQ(tunnel.Port, 0);
    EXPECT_EQ(tunnel.UserName, "");
    EXPECT_EQ(tunnel.Authentication, "Password");
    EXPECT_EQ(tunnel.Password, "");
    EXPECT_EQ(tunnel.LocalPort, 4217);
    EXPECT_EQ(tunnel.DestPort, 0);
    EXPECT_EQ(tunnel.KeyStoragePath, GetAppDataDir());
    EXPECT_EQ(tunnel.GetKnownHostsFile(), GetAppDataDir() + "ssh_known_hosts");
    EXPECT_FALSE(tunnel.IsConnected());
    // Stopping a tunnel that was never started, and stopping it twice, leaves it disconnected
    // without an error.
    tunnel.Stop();
    tunnel.Stop();
    EXPECT_FALSE(tunnel.IsConnected());
    // The host name is the first thing Start checks, before any connection is tried.
    EXPECT_EQ(StartError(tunnel), "No SSH server host name given.");
}

TEST(SSHConnection, HostKeyQuestionText)
{
    EXPECT_EQ(TSSHConnection::HostKeyQuestion("aa:bb:cc", 256),
              "The authenticity of server can not be verified.\r\n"
              "Fingerprint for the key received from server: aa:bb:cc.\r\n"
              "Key length: 256 bits.\r\n"
              "Are you sure you want to continue connecting?");
    // Nobody can answer outside window mode.
    EXPECT_FALSE(AskSSHHostKeyTrust(TSSHConnection::HostKeyQuestion("aa:bb:cc", 256)));
}

// A server that accepts and never answers: the connect waits in steps,
// calling the wait hook between them, until the time-out (a setting) passes
// or the hook gives the attempt up; either way the connection is closed and
// no port is left listening.
TEST(SSHConnection, SilentServerTimesOutOrIsGivenUpWithNothingLeftOpen)
{
    TSilentServer server;
    TTempDir store;
    TSSHConnection tunnel;
    EXPECT_EQ(tunnel.TimeoutSeconds, 15);
    tunnel.HostName = "127.0.0.1";
    tunnel.Port = server.Port();
    tunnel.UserName = "nobody";
    tunnel.KeyStoragePath = store.Path();
    tunnel.LocalPort = FreeLoopbackPort();
    const int localPort = tunnel.LocalPort;
    int waits = 0;

    tunnel.TimeoutSeconds = 1;
    // This hook always answers true, so only the 1-second time-out ends the wait, and more than
    // one call shows the wait runs in steps.
    tunnel.WaitHook = [&] { return ++waits > 0; };
    EXPECT_EQ(StartError(tunnel), "Can not connect to SSH server 127.0.0.1:" + std::to_string(server.Port()) +
                                      ". Timeout connecting to 127.0.0.1");
    EXPECT_GT(waits, 1);
    EXPECT_TRUE(server.NextConnectionClosedByClient());

    waits = 0;
    tunnel.TimeoutSeconds = TSSHConnection::DefaultTimeoutSeconds;
    // The hook answers true on its first two calls and false on the third, so the attempt is given
    // up with EAbort after exactly 3 calls.
    tunnel.WaitHook = [&] { return ++waits < 3; };
    EXPECT_THROW(tunnel.Start(), EAbort);
    EXPECT_EQ(waits, 3);
    EXPECT_TRUE(server.NextConnectionClosedByClient());
    EXPECT_FALSE(tunnel.IsConnected());
    EXPECT_TRUE(LoopbackPortFree(localPort));
    // No host key was ever received, so nothing is written to the known hosts file.
    EXPECT_FALSE(std::filesystem::exists(tunnel.GetKnownHostsFile()));
}

class SSHConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips the test when no sshd can be run here; otherwise each test gets its own sshd and
        // echo server.
        SKIP_WITHOUT_SSHD();
        Sshd = std::make_unique<TTestSshd>();
        Sshd->Start();
        Echo = std::make_unique<TTestEchoServer>();
    }

    // A public-key tunnel to the echo server that trusts new host keys and
    // counts the questions.
    void Configure(TSSHConnection& tunnel)
    {
        tunnel.HostName = "127.0.0.1";
        tunnel.Port = Sshd->Port();
        tunnel.UserName = Sshd->UserName();
        tunnel.Authentication = "PublicKey";
        tunnel.PrivateKeyFile = Sshd->UserKeyFile();
        tunnel.DestPort = Echo->Port();
        // Keys are kept under the per-test temporary folder, so each test starts without known
        // hosts and its first Start asks one question.
        tunnel.KeyStoragePath = Store.Path() + "keys";
        tunnel.LocalPort = FreeLoopbackPort();
        tunnel.ConfirmHostKey = [this](const std::string& question) {
            Questions.push_back(question);
            return true;
        };
    }

    TTempDir Store;
    std::unique_ptr<TTestSshd> Sshd;
    std::unique_ptr<TTestEchoServer> Echo;
    std::vector<std::string> Questions;
};

TEST_F(SSHConnectionTest, CarriesTcpStreamsThroughTheTunnel)
{
    TSSHConnection tunnel;
    Configure(tunnel);
    const int port = tunnel.LocalPort;
    tunnel.Start();
    EXPECT_TRUE(tunnel.IsConnected());
    EXPECT_EQ(tunnel.LocalPort, port);
    EXPECT_EQ(EchoRoundTrip(port, "select 1;"), "select 1;");
    // 1 << 20 gives a payload of 1048576 bytes, which must come back whole and unchanged.
    const std::string large = TestPayload(1 << 20);
    const std::string back = EchoRoundTrip(port, large);
    EXPECT_EQ(back.size(), large.size());
    EXPECT_TRUE(back == large) << "the large payload came back changed";

    tunnel.Stop();
    EXPECT_FALSE(tunnel.IsConnected());
    // After Stop, nothing accepts connections on the local port.
    EXPECT_FALSE(CanConnect(port));
    tunnel.Stop();

    // A second start listens on the same port again.
    tunnel.Start();
    EXPECT_EQ(tunnel.LocalPort, port);
    EXPECT_EQ(EchoRoundTrip(port, "again"), "again");
    // The key accepted on the first start was stored, so the second start asks no question.
    EXPECT_EQ(Questions.size(), 1u);
}

TEST_F(SSHConnectionTest, UnknownHostKeyIsTrustedOnlyWhenConfirmed)
{
    TSSHConnection tunnel;
    Configure(tunnel);
    // With no confirm hook, an unknown host key is refused without a question.
    tunnel.ConfirmHostKey = nullptr;
    const std::string refused = "The host key of SSH server 127.0.0.1:" + std::to_string(Sshd->Port()) +
                                " was not accepted.";
    EXPECT_EQ(StartError(tunnel), refused);
    EXPECT_FALSE(tunnel.IsConnected());

    tunnel.ConfirmHostKey = [this](const std::string& question) {
        Questions.push_back(question);
        return false;
    };
    EXPECT_EQ(StartError(tunnel), refused);
    ASSERT_EQ(Questions.size(), 1u);
    // The question carries the sshd's MD5 fingerprint and a key length of 256 bits.
    EXPECT_EQ(Questions[0], TSSHConnection::HostKeyQuestion(Sshd->HostKeyMd5Fingerprint(), 256));
    EXPECT_FALSE(std::filesystem::exists(tunnel.GetKnownHostsFile()));

    // Configure puts back a hook that answers yes, and the same tunnel object is started after its
    // two failed starts.
    Configure(tunnel);
    tunnel.Start();
    EXPECT_TRUE(tunnel.IsConnected());
    EXPECT_EQ(Questions.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(tunnel.GetKnownHostsFile()));
    tunnel.Stop();

    // The stored key is known to every later tunnel using the same store.
    TSSHConnection later;
    Configure(later);
    later.ConfirmHostKey = nullptr;
    later.Start();
    EXPECT_TRUE(later.IsConnected());
    EXPECT_EQ(EchoRoundTrip(later.LocalPort, "known"), "known");
}

TEST_F(SSHConnectionTest, ChangedHostKeyIsAlwaysRefused)
{
    TSSHConnection tunnel;
    Configure(tunnel);
    tunnel.Start();
    tunnel.Stop();
    ASSERT_EQ(Questions.size(), 1u);

    const int port = Sshd->Port();
    // The server comes back on the same port with a new key; the stored key no longer matches, so
    // Start refuses without asking.
    Sshd->NewHostKey();
    Sshd->Start(port);
    const std::string error = StartError(tunnel);
    EXPECT_NE(error.find("The host key of SSH server 127.0.0.1:" + std::to_string(port) +
                         " differs from the stored one (MD5 fingerprint now " + Sshd->HostKeyMd5Fingerprint() +
                         "). The connection is refused"),
              std::string::npos)
        << error;
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_FALSE(tunnel.IsConnected());
}

TEST_F(SSHConnectionTest, BindAttemptsMoveUpToTheThirdPort)
{
    // The usual ports when they are free here, else another run of four.
    int base = 0;
    // Each attempt looks for four free ports from DefaultLocalPort and blocks the first two,
    // trying again when blocking fails, since a port found free can be taken before it is blocked.
    auto blocker = std::make_unique<TPortBlocker>();
    for (int attempt = 0; attempt < 5 && !base; ++attempt) {
        const int first = FreeLoopbackPortRun(4, TSSHConnection::DefaultLocalPort);
        blocker = std::make_unique<TPortBlocker>();
        if (blocker->Block(first) && blocker->Block(first + 1))
            base = first;
    }
    ASSERT_GT(base, 0);

    TSSHConnection tunnel;
    Configure(tunnel);
    tunnel.LocalPort = base;
    tunnel.Start();
    // With base and base + 1 taken, Start binds base + 2 and leaves LocalPort set to the port it
    // used.
    EXPECT_EQ(tunnel.LocalPort, base + 2);
    EXPECT_EQ(EchoRoundTrip(base + 2, "third port"), "third port");
    tunnel.Stop();

    ASSERT_TRUE(blocker->Block(base + 2));
    tunnel.LocalPort = base;
    // With base to base + 2 all taken, Start gives up after three ports and leaves LocalPort at
    // base + 3.
    EXPECT_EQ(StartError(tunnel), "Can not use SSH tunneling: bind listen port error.");
    EXPECT_EQ(tunnel.LocalPort, base + 3);
    EXPECT_FALSE(tunnel.IsConnected());
}

TEST_F(SSHConnectionTest, LoginRoadsAndFailuresKeepTheSecret)
{
    const std::string passphrase = "Key-Pass-Phrase-71";
    const std::string lockedKey = Sshd->AddUserKey("locked_key", passphrase);
    // The log is cleared so the final search covers only this test's messages.
    TDebugHelper::ClearLog();

    TSSHConnection tunnel;
    Configure(tunnel);
    tunnel.Authentication = "Password";
    tunnel.Password = "Wrong-Password-39";
    std::string error = StartError(tunnel);
    EXPECT_NE(error.find("SSH password authentication failed for user \"" + Sshd->UserName() + "\" at 127.0.0.1:"),
              std::string::npos)
        << error;

    // A key file with a passphrase: the password field carries it.
    Configure(tunnel);
    tunnel.PrivateKeyFile = lockedKey;
    tunnel.Password = "Wrong-Pass-Phrase-55";
    error = StartError(tunnel);
    EXPECT_NE(error.find("not a private key, or a wrong passphrase"), std::string::npos) << error;
    tunnel.Password = passphrase;
    tunnel.Start();
    EXPECT_EQ(EchoRoundTrip(tunnel.LocalPort, "locked"), "locked");
    tunnel.Stop();

    // Nothing listens on a freshly chosen free port, so the connect itself fails.
    tunnel.Port = FreeLoopbackPort();
    error = StartError(tunnel);
    EXPECT_NE(error.find("Can not connect to SSH server 127.0.0.1:" + std::to_string(tunnel.Port) + "."),
              std::string::npos)
        << error;

    const std::string log = TDebugHelper::GetLog();
    EXPECT_NE(log.find("SSH tunnel"), std::string::npos);
    // The log holds tunnel messages, as the check above shows, but none of the wrong password, the
    // wrong passphrase or the right passphrase.
    for (const std::string secret : {"Wrong-Password-39", "Wrong-Pass-Phrase-55", passphrase.c_str()})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}
