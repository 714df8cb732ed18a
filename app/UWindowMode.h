#pragma once
// The window mode as the rest of the program sees it. Its code (the window
// floor and the window side of the application) is built into a module of
// its own that is loaded only when the program starts without arguments or
// asks for a window, so a command-line run never maps Qt Widgets and the
// libraries under it.
#include <memory>
#include <string>

class QCoreApplication;
class TDBLogonDialog;
class TQuillary;

class TWindowMode {
public:
    virtual ~TWindowMode() = default;

    // The widget application of window mode, with the exception report
    // dialog installed.
    virtual std::unique_ptr<QCoreApplication> CreateApplication(int& argc, char** argv) = 0;
    // The logon dialog of a database kind; none for an unknown kind.
    virtual std::unique_ptr<TDBLogonDialog> CreateLogonForm(const std::string& dbType) = 0;
    // The main window over the program's objects, until it is closed.
    virtual void RunMainWindow(TQuillary& app) = 0;
};

// The window mode: the one set with SetWindowMode, otherwise the module
// beside the program's file, loaded on the first call. Throws with the
// loader's message when the module is missing or incomplete.
TWindowMode& GetWindowMode();
// Uses a window mode linked into the program (the test runners) instead of
// loading the module; none goes back to loading.
void SetWindowMode(TWindowMode* windowMode);

// The module's file name and its one exported entry.
inline constexpr const char* WindowModuleFileName = "libquillary_windows.so";
inline constexpr const char* WindowModuleEntryName = "QuillaryWindowMode";
extern "C" TWindowMode* QuillaryWindowMode();
