/*
 * Opens, verifies and authenticates a libssh client session in non-blocking mode. Connect,
 * authentication and the host-key queries each wrap one libssh call; the calls that wait on the
 * server go through Drive, which retries them, waits on the socket and runs the wait hook.
 * Host-key calls need a connected Handle, and authentication needs the host key checked first. The
 * helpers in the anonymous namespace read the server key and measure its size from the exported
 * public-key blob.
 */
#include "platform/ssh/USshSession.h"

#include "platform/ssh/USshLibrary.h"

#include "core/UExceptions.h"

#include <QByteArray>

#include <poll.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {
// Deleter that lets unique_ptr own an ssh_key, so every return or throw after a key is obtained
// frees it.
struct TKeyFree {
    void operator()(ssh_key key) const { Ssh().ssh_key_free(key); }
};
using TKeyPtr = std::unique_ptr<ssh_key_struct, TKeyFree>;

// Throws rather than returning null, so callers can use the key without checking.
TKeyPtr ServerKey(ssh_session session, const std::string& serverText)
{
    ssh_key key = nullptr;
    if (Ssh().ssh_get_server_publickey(session, &key) != SSH_OK || !key)
        throw std::runtime_error("Can not read the host key of SSH server " + serverText + ".");
    return TKeyPtr(key);
}

// Reads one SSH wire-format string (4-byte big-endian length, then bytes).
bool ReadWireString(const QByteArray& blob, qsizetype& pos, QByteArray& value)
{
    // Too few bytes left for the length prefix ends the read without moving pos.
    if (pos + 4 > blob.size())
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(blob.constData() + pos);
    // Assembled byte by byte, most significant first, so the result does not depend on the host's
    // byte order.
    const quint32 length = (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | p[3];
    pos += 4;
    // Compares against the bytes still left instead of computing pos + length, so a huge length
    // cannot overflow; a truncated blob fails here.
    if (length > quint32(blob.size() - pos))
        return false;
    value = blob.mid(pos, qsizetype(length));
    pos += qsizetype(length);
    return true;
}

// Counts significant bits of a big-endian unsigned number, ignoring leading zero bytes (SSH mpints
// carry a zero byte before a high first bit). Example: bytes 00 01 00 01 skip one zero, give 3*8 =
// 24 bits, then the top byte 0x01 has seven leading zero bits, so 17 (65537). All zeros or empty
// gives 0.
int UnsignedBits(const QByteArray& number)
{
    qsizetype first = 0;
    while (first < number.size() && number[first] == 0)
        ++first;
    if (first == number.size())
        return 0;
    int bits = int(number.size() - first) * 8;
    // Terminates because the byte at first is non-zero here.
    for (unsigned char top = static_cast<unsigned char>(number[first]); !(top & 0x80); top <<= 1)
        --bits;
    return bits;
}

// Bits of the n-th wire-format number after the key type name of a public
// key blob (RSA: e, n; DSA: p, q, g, y).
int BlobNumberBits(ssh_key key, int index)
{
    // The blob is only available as base64 text, so it is exported and decoded again.
    char* base64 = nullptr;
    if (Ssh().ssh_pki_export_pubkey_base64(key, &base64) != SSH_OK || !base64)
        return 0;
    const QByteArray blob = QByteArray::fromBase64(QByteArray(base64));
    // Freed right after decoding; the decoded copy is all that is used below.
    Ssh().ssh_string_free_char(base64);
    qsizetype pos = 0;
    QByteArray value;
    // Reads the type name and then index + 1 numbers, so value ends as the index-th number
    // (0-based). RSA with index 1: name, e, then n.
    for (int i = 0; i <= index + 1; ++i)
        if (!ReadWireString(blob, pos, value))
            return 0;
    return UnsignedBits(value);
}
}

TSshSession::~TSshSession()
{
    // Closes any open connection; Disconnect is a no-op when none is open.
    Disconnect();
}

std::string TSshSession::LastError() const
{
    // Empty when no session exists or libssh reports no text.
    const char* text = Handle ? Ssh().ssh_get_error(Handle) : nullptr;
    return text ? std::string(text) : std::string();
}

int TSshSession::Drive(const std::function<int()>& step, int again)
{
    // The deadline starts with each Drive call, so every waiting step gets the full time-out of
    // its own.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TimeoutSeconds);
    for (;;) {
        const int rc = step();
        if (rc != again)
            return rc;
        // The hook runs before the deadline check, so giving up wins over a time-out; GiveUp
        // throws and never returns here.
        if (WaitHook && !WaitHook())
            GiveUp();
        // Returning again signals the time-out; callers turn SSH_AGAIN into a time-out message.
        if (std::chrono::steady_clock::now() >= deadline)
            return again;
        // libssh reads and writes within the step itself; the wait only
        // spares the processor until the server has something to say.
        const int fd = Ssh().ssh_get_fd(Handle);
        if (fd >= 0) {
            // Also waits for writability while libssh still has unsent data, so the next try is
            // not delayed by up to a whole slice.
            const bool writing = (Ssh().ssh_get_status(Handle) & SSH_WRITE_PENDING) != 0;
            pollfd socket{fd, short(POLLIN | (writing ? POLLOUT : 0)), 0};
            ::poll(&socket, 1, WaitSliceMilliseconds);
        } else {
            // Without a socket yet there is nothing to poll, so one slice is slept instead.
            std::this_thread::sleep_for(std::chrono::milliseconds(WaitSliceMilliseconds));
        }
    }
}

void TSshSession::GiveUp()
{
    // The session is closed before the throw, so a caller catching EAbort finds no half-open
    // connection.
    Disconnect();
    throw EAbort();
}

std::string TSshSession::ServerTextOf(const std::string& host, int port)
{
    // Example: host "db1" with port 0 gives "db1:22".
    return host + ":" + std::to_string(port > 0 ? port : 22);
}

void TSshSession::Connect(const std::string& host, int port, const std::string& user, int timeoutSeconds,
                          const std::string& knownHostsFile)
{
    // Connecting again first drops the previous session.
    Disconnect();
    if (port <= 0)
        port = 22;
    TimeoutSeconds = timeoutSeconds > 0 ? timeoutSeconds : 15;
    // Set before the host check so every later message names the server.
    ServerText = ServerTextOf(host, port);
    if (host.empty())
        throw std::runtime_error("No SSH server host name given.");
    Handle = Ssh().ssh_new();
    if (!Handle)
        throw std::runtime_error("Can not create an SSH session.");

    // Only what this program sets counts: no ssh_config files, and host keys
    // from our own known-hosts file alone.
    const bool processConfig = false;
    const unsigned int portValue = static_cast<unsigned int>(port);
    const long timeout = TimeoutSeconds;
    // The first failing option stops the chain; the error text is taken before Disconnect frees
    // the handle it comes from.
    if (Ssh().ssh_options_set(Handle, SSH_OPTIONS_PROCESS_CONFIG, &processConfig) < 0 ||
        Ssh().ssh_options_set(Handle, SSH_OPTIONS_HOST, host.c_str()) < 0 ||
        Ssh().ssh_options_set(Handle, SSH_OPTIONS_PORT, &portValue) < 0 ||
        (!user.empty() && Ssh().ssh_options_set(Handle, SSH_OPTIONS_USER, user.c_str()) < 0) ||
        Ssh().ssh_options_set(Handle, SSH_OPTIONS_TIMEOUT, &timeout) < 0 ||
        Ssh().ssh_options_set(Handle, SSH_OPTIONS_KNOWNHOSTS, knownHostsFile.c_str()) < 0 ||
        Ssh().ssh_options_set(Handle, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, knownHostsFile.c_str()) < 0) {
        const std::string error = LastError();
        Disconnect();
        throw std::runtime_error("Invalid SSH settings for " + ServerText + ". " + error);
    }
    char* userName = nullptr;
    // Reads back the effective user, which libssh fills in when none was set, so authentication
    // errors name the real login.
    if (Ssh().ssh_options_get(Handle, SSH_OPTIONS_USER, &userName) == SSH_OK && userName) {
        User = userName;
        Ssh().ssh_string_free_char(userName);
    }
    // Non-blocking mode must be set before ssh_connect so that Drive can loop, call the hook and
    // enforce its own deadline.
    Ssh().ssh_set_blocking(Handle, 0);
    const int rc = Drive([this] { return Ssh().ssh_connect(Handle); }, SSH_AGAIN);
    if (rc != SSH_OK) {
        // SSH_AGAIN here can only mean Drive's time-out passed.
        const std::string error = rc == SSH_AGAIN ? "Timeout connecting to " + host : LastError();
        Disconnect();
        throw std::runtime_error("Can not connect to SSH server " + ServerText + ". " + error);
    }
}

TSshHostKeyState TSshSession::CheckHostKey()
{
    // Requires a connected session; any answer not mapped below (errors included) throws.
    switch (Ssh().ssh_session_is_known_server(Handle)) {
    case SSH_KNOWN_HOSTS_OK:
        return TSshHostKeyState::Known;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:  // a key of another type was stored for the host
        return TSshHostKeyState::Changed;
    case SSH_KNOWN_HOSTS_UNKNOWN:
    case SSH_KNOWN_HOSTS_NOT_FOUND:
        return TSshHostKeyState::Unknown;
    default:
        throw std::runtime_error("Can not check the host key of SSH server " + ServerText + ". " + LastError());
    }
}

std::string TSshSession::HostKeyMd5Fingerprint()
{
    const TKeyPtr key = ServerKey(Handle, ServerText);
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (Ssh().ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_MD5, &hash, &length) != 0 || !hash)
        throw std::runtime_error("Can not compute the fingerprint of the host key of SSH server " + ServerText + ".");
    // ssh_get_hexa gives lower-case hex pairs joined by colons; the raw hash is released before
    // the result is checked.
    char* hex = Ssh().ssh_get_hexa(hash, length);
    Ssh().ssh_clean_pubkey_hash(&hash);
    if (!hex)
        throw std::runtime_error("Can not compute the fingerprint of the host key of SSH server " + ServerText + ".");
    std::string fingerprint(hex);
    Ssh().ssh_string_free_char(hex);
    return fingerprint;
}

int TSshSession::HostKeyBits()
{
    const TKeyPtr key = ServerKey(Handle, ServerText);
    // RSA and DSA sizes come from the key numbers; elliptic-curve sizes follow from the curve.
    switch (Ssh().ssh_key_type(key.get())) {
    case SSH_KEYTYPE_RSA:
    case SSH_KEYTYPE_RSA_CERT01:
        return BlobNumberBits(key.get(), 1);  // the modulus
    case SSH_KEYTYPE_DSS:
    case SSH_KEYTYPE_DSS_CERT01:
        return BlobNumberBits(key.get(), 0);  // the prime p
    case SSH_KEYTYPE_ECDSA_P384:
    case SSH_KEYTYPE_ECDSA_P384_CERT01:
        return 384;
    case SSH_KEYTYPE_ECDSA_P521:
    case SSH_KEYTYPE_ECDSA_P521_CERT01:
        return 521;
    case SSH_KEYTYPE_UNKNOWN:
    case SSH_KEYTYPE_RSA1:
        // No size can be given for these types.
        return 0;
    default:  // P-256 curves and Ed25519, plain, certified or on a security key
        return 256;
    }
}

void TSshSession::TrustHostKey()
{
    // Writes to the known-hosts file set in Connect.
    if (Ssh().ssh_session_update_known_hosts(Handle) != SSH_OK)
        throw std::runtime_error("Can not store the host key of SSH server " + ServerText + ". " + LastError());
}

void TSshSession::CheckAuthentication(int rc, const char* method)
{
    // Partial success still throws: the login is not complete.
    if (rc == SSH_AUTH_SUCCESS)
        return;
    throw std::runtime_error(std::string("SSH ") + method + " authentication failed for user \"" + User + "\" at " +
                             ServerText + ". " +
                             (rc == SSH_AUTH_PARTIAL ? std::string("The server asks for further authentication.")
                              : rc == SSH_AUTH_AGAIN ? "Timeout waiting for the server's answer."
                                                     : LastError()));
}

void TSshSession::AuthenticateWithPassword(const std::string& password)
{
    // The password goes only to libssh; error texts never include it.
    CheckAuthentication(
        Drive([&] { return Ssh().ssh_userauth_password(Handle, nullptr, password.c_str()); }, SSH_AUTH_AGAIN),
        "password");
}

void TSshSession::AuthenticateWithKeyFile(const std::string& keyFile, const std::string& passphrase)
{
    // Checked before libssh reads the file, so a missing file gets its own message; the error_code
    // overload keeps filesystem errors from throwing.
    if (keyFile.empty())
        throw std::runtime_error("No SSH private key file given for public-key authentication.");
    std::error_code error;
    if (!std::filesystem::is_regular_file(keyFile, error))
        throw std::runtime_error("SSH private key file \"" + keyFile + "\" not found.");
    ssh_key privateKey = nullptr;
    if (Ssh().ssh_pki_import_privkey_file(keyFile.c_str(), passphrase.empty() ? nullptr : passphrase.c_str(),
                                          nullptr, nullptr, &privateKey) != SSH_OK ||
        !privateKey)
        throw std::runtime_error("Can not read the SSH private key file \"" + keyFile +
                                 "\": not a private key, or a wrong passphrase.");
    // Owns the imported key from here on, so it is freed after the attempt, whether it succeeds or
    // throws.
    const TKeyPtr key(privateKey);
    CheckAuthentication(
        Drive([&] { return Ssh().ssh_userauth_publickey(Handle, nullptr, key.get()); }, SSH_AUTH_AGAIN),
        "public-key");
}

void TSshSession::Disconnect()
{
    if (!Handle)
        return;
    Ssh().ssh_disconnect(Handle);
    Ssh().ssh_free(Handle);
    // Reset so that a second call, IsOpen and the destructor see no session.
    Handle = nullptr;
}
