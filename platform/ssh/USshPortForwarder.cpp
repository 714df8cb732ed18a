/*
 * Forwards TCP connections accepted on a loopback port through channels of one libssh session, all
 * moved by a single worker thread. Listen binds the listener; Start makes the session
 * non-blocking, opens an eventfd and starts Run; Stop writes the eventfd, joins the worker and
 * closes the listener. Run polls the wake fd, the listener, the session socket and every client
 * socket, then services each client for up to MaxRoundsPerWait rounds, moving data both ways
 * through bounded buffers. EndReason, guarded by EndReasonLock, tells why the worker ended by
 * itself and stays empty after a requested stop.
 */
#include "platform/ssh/USshPortForwarder.h"

#include "platform/ssh/USshLibrary.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {
using TClock = std::chrono::steady_clock;

// Bytes read from one side and not yet handed to the other side are kept
// below these limits, so a slow reader slows its writer down.
constexpr size_t ChunkSize = 32 * 1024;
// Channel reads stop once this many bytes wait for the client; the other direction holds at most
// one ChunkSize read at a time.
constexpr size_t MaxToClient = 256 * 1024;
// Rounds of moving data between two waits; the worker checks for a stop
// request and new clients at least this often.
constexpr int MaxRoundsPerWait = 16;
// Longest poll wait while nothing is busy; it also bounds how late an open timeout or a stop flag
// is noticed.
constexpr int WaitMilliseconds = 250;

// EINTR is treated like EAGAIN: the call is simply tried again on a later round.
bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// The session counts as gone when libssh reports it disconnected or its status carries either
// closed flag.
bool SessionAlive(ssh_session session)
{
    return Ssh().ssh_is_connected(session) && !(Ssh().ssh_get_status(session) & (SSH_CLOSED | SSH_CLOSED_ERROR));
}

// While libssh still holds output for the server, the worker polls the session socket for POLLOUT
// and takes no new data from clients.
bool SessionWritePending(ssh_session session)
{
    return (Ssh().ssh_get_status(session) & SSH_WRITE_PENDING) != 0;
}
}

// One accepted connection and its channel, owned by Run's list and freed once Done.
struct TSshPortForwarder::TClient {
    int Socket = -1;
    int SourcePort = 0;
    ssh_channel Channel = nullptr;
    bool Open = false;
    // Until then an SSH_AGAIN from opening the channel is retried; past it the client is dropped.
    TClock::time_point OpenDeadline;
    std::string ToChannel;  // read from the client, not yet written to the channel
    // The Pos fields mark how much of each buffer was already passed on; a buffer is reset or
    // refilled only when fully passed on.
    size_t ToChannelPos = 0;
    std::string ToClient;  // read from the channel, not yet sent to the client
    size_t ToClientPos = 0;
    bool ClientEof = false;     // the client shut its sending side
    bool ChannelEofSent = false;
    bool RemoteEof = false;     // the far side sent EOF or closed the channel
    // Set once SHUT_WR went to the client after the far side's EOF and all its data were sent.
    bool ClientShutDown = false;
    bool HungUp = false;  // the socket reported an error or hang-up: no more waiting on it
    // Marks the client for removal at the end of the loop pass.
    bool Done = false;

    // A channel that never opened is only freed; an open one is closed first unless libssh reports
    // it closed already.
    ~TClient()
    {
        if (Channel) {
            if (Open && !Ssh().ssh_channel_is_closed(Channel))
                Ssh().ssh_channel_close(Channel);
            Ssh().ssh_channel_free(Channel);
        }
        if (Socket >= 0)
            ::close(Socket);
    }
};

TSshPortForwarder::~TSshPortForwarder()
{
    Stop();
}

// Any earlier listener is closed first, even when the new port turns out invalid. Port 0 lets the
// kernel choose; getsockname reads back the port actually bound into ListenPort.
bool TSshPortForwarder::Listen(int port, std::string& error)
{
    CloseListener();
    if (port < 0 || port > 65535) {
        error = "port " + std::to_string(port) + " is out of range";
        return false;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // the loopback interface only
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // On any failure of bind, listen or getsockname the socket is closed and errno's text
        // returned.
        error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    ListenSocket = fd;
    ListenPort = ntohs(address.sin_port);
    return true;
}

void TSshPortForwarder::CloseListener()
{
    if (ListenSocket >= 0)
        ::close(ListenSocket);
    ListenSocket = -1;
    ListenPort = 0;
}

void TSshPortForwarder::Start(TSshHandle session, const std::string& destHost, int destPort, int openTimeoutSeconds)
{
    if (Worker.joinable())
        throw std::logic_error("the port forwarding runs already");
    if (ListenSocket < 0 || !session)
        throw std::logic_error("port forwarding needs a listener and a session");
    // The eventfd lets Stop wake Run's poll at once instead of after up to WaitMilliseconds.
    WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (WakeFd < 0)
        throw std::runtime_error(std::string("Can not start the SSH port forwarding: ") + std::strerror(errno));
    Session = session;
    DestHost = destHost;
    DestPort = destPort;
    OpenTimeoutSeconds = openTimeoutSeconds;
    {
        std::lock_guard<std::mutex> lock(EndReasonLock);
        EndReason.clear();
    }
    StopRequested = false;
    // Non-blocking mode makes channel opening, reading and writing return SSH_AGAIN or partial
    // counts instead of waiting, which Run relies on.
    Ssh().ssh_set_blocking(Session, 0);
    Running = true;
    // If the thread cannot be made, Running and the eventfd are undone before the exception goes
    // on.
    try {
        Worker = std::thread(&TSshPortForwarder::Run, this);
    } catch (...) {
        Running = false;
        ::close(WakeFd);
        WakeFd = -1;
        throw;
    }
}

// Also called by the destructor; without a worker it only closes what is left and resets the
// state.
void TSshPortForwarder::Stop()
{
    if (Worker.joinable()) {
        StopRequested = true;
        const uint64_t one = 1;
        // The write result is ignored: StopRequested is checked after every poll, so a lost
        // wake-up delays the stop by at most one wait.
        [[maybe_unused]] const ssize_t written = ::write(WakeFd, &one, sizeof one);
        Worker.join();
    }
    if (WakeFd >= 0)
        ::close(WakeFd);
    WakeFd = -1;
    CloseListener();
    Session = nullptr;
    Running = false;
}

std::string TSshPortForwarder::GetEndReason() const
{
    std::lock_guard<std::mutex> lock(EndReasonLock);
    return EndReason;
}

void TSshPortForwarder::Run()
{
    std::vector<std::unique_ptr<TClient>> clients;
    ssh_event event = Ssh().ssh_event_new();
    std::string endReason;
    // Without an event the loop never runs and this reason is stored at once.
    if (!event || Ssh().ssh_event_add_session(event, Session) != SSH_OK)
        endReason = "Can not watch the SSH connection.";

    // Moves what can be moved for one client without waiting; returns true
    // when anything changed.
    auto service = [this](TClient& client) {
        bool progress = false;
        // Opening is retried on each service call while libssh returns SSH_AGAIN; returning Done
        // reports a timed-out client as a change.
        if (!client.Open) {
            const int rc = Ssh().ssh_channel_open_forward(client.Channel, DestHost.c_str(), DestPort, "127.0.0.1",
                                                          client.SourcePort);
            if (rc == SSH_AGAIN) {
                client.Done = TClock::now() > client.OpenDeadline;
                return client.Done;
            }
            if (rc != SSH_OK) {
                client.Done = true;
                return true;
            }
            client.Open = true;
            progress = true;
        }

        // Far side -> client.
        char buffer[ChunkSize];
        while (!client.RemoteEof && client.ToClient.size() - client.ToClientPos < MaxToClient) {
            // A zero result means end of data only when the channel reports EOF or closed;
            // otherwise nothing is ready yet and reading stops.
            const int n = Ssh().ssh_channel_read_nonblocking(client.Channel, buffer, sizeof buffer, 0);
            if (n > 0) {
                client.ToClient.append(buffer, static_cast<size_t>(n));
                progress = true;
            } else if (n == SSH_EOF || (n == 0 && (Ssh().ssh_channel_is_eof(client.Channel) ||
                                                   Ssh().ssh_channel_is_closed(client.Channel)))) {
                client.RemoteEof = true;
                progress = true;
            } else if (n < 0 && n != SSH_AGAIN) {
                client.Done = true;
                return true;
            } else {
                break;
            }
        }
        // MSG_NOSIGNAL turns a closed peer into EPIPE instead of SIGPIPE; any error other than
        // would-block drops the client.
        while (client.ToClientPos < client.ToClient.size()) {
            const ssize_t n = ::send(client.Socket, client.ToClient.data() + client.ToClientPos,
                                     client.ToClient.size() - client.ToClientPos, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                client.ToClientPos += static_cast<size_t>(n);
                progress = true;
            } else if (n < 0 && WouldBlock(errno)) {
                break;
            } else {
                client.Done = true;
                return true;
            }
        }
        // The buffer is emptied after full delivery so it does not grow; the client's write side
        // is shut only after every byte from the far side was sent.
        if (client.ToClientPos == client.ToClient.size()) {
            client.ToClient.clear();
            client.ToClientPos = 0;
            if (client.RemoteEof && !client.ClientShutDown) {
                ::shutdown(client.Socket, SHUT_WR);
                client.ClientShutDown = true;
                progress = true;
            }
        }

        // Client -> far side; no new data while the session still holds
        // unsent output.
        if (!client.ClientEof && client.ToChannelPos == client.ToChannel.size() && !SessionWritePending(Session)) {
            // A new chunk is read only after the previous one was fully written, so at most
            // ChunkSize bytes wait for the channel.
            const ssize_t n = ::recv(client.Socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                client.ToChannel.assign(buffer, static_cast<size_t>(n));
                client.ToChannelPos = 0;
                progress = true;
            } else if (n == 0) {
                client.ClientEof = true;
                progress = true;
            } else if (!WouldBlock(errno)) {
                client.Done = true;
                return true;
            }
        }
        if (client.ToChannelPos < client.ToChannel.size()) {
            const int n = Ssh().ssh_channel_write(client.Channel, client.ToChannel.data() + client.ToChannelPos,
                                                  static_cast<uint32_t>(client.ToChannel.size() - client.ToChannelPos));
            if (n < 0) {
                client.Done = true;
                return true;
            }
            // A partial write leaves the rest for a later round.
            client.ToChannelPos += static_cast<size_t>(n);
            progress = progress || n > 0;
        }
        // EOF goes to the channel only after everything the client sent was written.
        if (client.ClientEof && client.ToChannelPos == client.ToChannel.size() && !client.ChannelEofSent) {
            Ssh().ssh_channel_send_eof(client.Channel);
            client.ChannelEofSent = true;
            progress = true;
        }
        // The client ends only when both directions have ended; one side's EOF alone keeps the
        // other direction running.
        if (client.ChannelEofSent && client.ClientShutDown)
            client.Done = true;
        return progress;
    };

    // True when the last pass used up every round and still moved data; the next poll then does
    // not wait.
    bool busy = false;
    while (endReason.empty() && !StopRequested) {
        // Rebuilt each pass: the wake fd at 0, the listener at 1, the session socket if any, then
        // one entry per client in list order, so fds[firstClient + i] belongs to clients[i].
        std::vector<pollfd> fds;
        fds.push_back({WakeFd, POLLIN, 0});
        fds.push_back({ListenSocket, POLLIN, 0});
        const int sessionFd = Ssh().ssh_get_fd(Session);
        if (sessionFd >= 0)
            fds.push_back({sessionFd, short(POLLIN | (SessionWritePending(Session) ? POLLOUT : 0)), 0});
        const size_t firstClient = fds.size();
        for (const auto& client : clients) {
            if (client->HungUp) {
                // A hung-up client keeps a placeholder with fd -1, which poll ignores, so the
                // indices still line up.
                fds.push_back({-1, 0, 0});
                continue;
            }
            short events = 0;
            // POLLIN is asked only when the client's data could be taken now; POLLOUT only while
            // bytes wait for it.
            if (client->Open && !client->ClientEof && client->ToChannelPos == client->ToChannel.size())
                events |= POLLIN;
            if (client->ToClientPos < client->ToClient.size())
                events |= POLLOUT;
            fds.push_back({client->Socket, events, 0});
        }
        // A poll interrupted by a signal just goes on to servicing.
        if (::poll(fds.data(), fds.size(), busy ? 0 : WaitMilliseconds) < 0 && errno != EINTR) {
            endReason = std::string("Waiting for the SSH tunnel's sockets failed: ") + std::strerror(errno);
            break;
        }
        // Any wake-fd event ends the loop without reading the counter; Stop closes the eventfd.
        if (fds[0].revents || StopRequested)
            break;
        for (size_t i = 0; i < clients.size(); ++i)
            if (fds[firstClient + i].revents & (POLLERR | POLLHUP))
                clients[i]->HungUp = true;

        // Lets libssh process session traffic without waiting before the session's state is
        // checked.
        Ssh().ssh_event_dopoll(event, 0);
        if (!SessionAlive(Session)) {
            const char* error = Ssh().ssh_get_error(Session);
            endReason = std::string("The SSH connection was closed. ") + (error ? error : "");
            break;
        }

        if (fds[1].revents & POLLIN) {
            // Accepts until accept4 fails, which on this non-blocking listener happens once no
            // connection is queued, since one readiness may cover several connections.
            for (;;) {
                sockaddr_in address{};
                socklen_t length = sizeof address;
                const int fd = ::accept4(ListenSocket, reinterpret_cast<sockaddr*>(&address), &length,
                                         SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                auto client = std::make_unique<TClient>();
                client->Socket = fd;
                client->SourcePort = ntohs(address.sin_port);
                const int on = 1;
                ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                client->Channel = Ssh().ssh_channel_new(Session);
                if (!client->Channel)
                    continue;  // the client is closed again
                // The open timeout counts from accept, not from the first open attempt.
                client->OpenDeadline = TClock::now() + std::chrono::seconds(OpenTimeoutSeconds);
                clients.push_back(std::move(client));
            }
        }

        busy = false;
        // Rounds go on while any client made progress, up to MaxRoundsPerWait, so the wake fd and
        // listener are looked at again even under steady traffic.
        for (int round = 0; round < MaxRoundsPerWait; ++round) {
            bool progress = false;
            for (auto& client : clients)
                if (!client->Done && service(*client))
                    progress = true;
            if (!progress)
                break;
            busy = round == MaxRoundsPerWait - 1;
        }
        // Freeing a done client closes its channel and socket.
        std::erase_if(clients, [](const std::unique_ptr<TClient>& client) { return client->Done; });
    }

    // Clients are closed before the session leaves the event.
    clients.clear();
    // New clients are refused from here on; Stop closes the listener.
    ::shutdown(ListenSocket, SHUT_RDWR);
    if (event) {
        Ssh().ssh_event_remove_session(event, Session);
        Ssh().ssh_event_free(event);
    }
    {
        std::lock_guard<std::mutex> lock(EndReasonLock);
        EndReason = endReason;
    }
    Running = false;
}
