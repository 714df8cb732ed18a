#pragma once
// What the application object hands the main window: the program's
// database objects, the transfer engines, the session manager and the
// batch-file command. None of them is owned by the window.
#include <functional>

class TDBObjectProvider;
class TLobObjectProvider;
class TSessionManager;

struct TMainFormContext {
    TDBObjectProvider* DBObjects = nullptr;
    TLobObjectProvider* LobObjects = nullptr;
    TSessionManager* SessionManager = nullptr;
    // "Create Batch File": runs the application's batch-file creator; none
    // does nothing.
    std::function<void()> CreateBatchFile;
};
