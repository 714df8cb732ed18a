#pragma once
// Local port forwarding over an authenticated SSH session: a listener on
// 127.0.0.1 (never on other interfaces) whose every TCP client is carried
// through its own direct-tcpip channel to a destination host and port as
// the SSH server sees them. One worker thread drives the session and all
// sockets; from Start until Stop returns nothing else may touch the session.
#include "platform/ssh/USshSession.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class TSshPortForwarder {
public:
    TSshPortForwarder() = default;
    ~TSshPortForwarder();
    TSshPortForwarder(const TSshPortForwarder&) = delete;
    TSshPortForwarder& operator=(const TSshPortForwarder&) = delete;

    // Binds 127.0.0.1:port and listens (port 0: a port the system picks).
    // Returns false with the reason in error when the port cannot be used.
    bool Listen(int port, std::string& error);
    // The port the listener is bound to; 0 when none.
    int GetListenPort() const { return ListenPort; }

    // Starts forwarding the clients of the listener (Listen must have
    // succeeded) over session to destHost:destPort. A channel that the
    // server has not opened within openTimeoutSeconds is given up.
    void Start(TSshHandle session, const std::string& destHost, int destPort, int openTimeoutSeconds);
    // Ends the worker, closes every channel, client socket and the listener.
    // Safe when nothing runs and when called twice.
    void Stop();
    // True while the worker forwards: it stops by itself when the SSH
    // connection is lost.
    bool IsRunning() const { return Running; }
    // Why the worker stopped by itself; empty otherwise.
    std::string GetEndReason() const;

private:
    struct TClient;
    void Run();
    void CloseListener();

    int ListenSocket = -1;
    int ListenPort = 0;
    int WakeFd = -1;
    TSshHandle Session = nullptr;
    std::string DestHost;
    int DestPort = 0;
    int OpenTimeoutSeconds = 15;
    std::thread Worker;
    std::atomic<bool> Running{false};
    std::atomic<bool> StopRequested{false};
    mutable std::mutex EndReasonLock;
    std::string EndReason;
};
