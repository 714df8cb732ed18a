#pragma once
#include <exception>
#include <memory>
#include <string>
#include <vector>

class TFileLogAppender;

// Root of the application-object chain (TApp -> TDataApp -> TQuillary ->
// TSqliteQuillary). Exactly one application object exists while the program
// runs; the class-level getters reach it.
class TApp {
public:
    virtual ~TApp();
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    // The application object; throws "TApp not create." when there is none.
    static TApp* GetApp();
    // True while the application object exists and runs in window mode.
    static bool IsGuiMode();

    // The program's command line, handed over by the entry before any
    // application object exists.
    static void SetCommandLine(int argc, const char* const* argv);
    static const std::vector<std::string>& GetArguments();
    static const std::string& GetExecutablePath();
    // The executable's file name with the first ".exe" removed (case-sensitive).
    static std::string ExtractAppName(const std::string& executablePath);

    virtual bool HasParameters();
    virtual void Initialize() {}
    // The whole run; returns the process exit code.
    virtual int Run();
    virtual bool RunCommandLine() { return false; }
    virtual std::string GetSystemInfo();

    // Every exception that escapes an event handler in window mode ends here.
    void HandleException(const std::string& message);
    void ReportException(const std::string& message);

    const std::string& GetAppName() const { return AppName; }
    bool GetGuiMode() const { return GuiMode; }

protected:
    TApp();

    void StartLogging();
    void StopLogging();
    void StartFileLog();
    // The window mode: the application object of the program builds its main
    // window and runs the message loop. The base has none.
    virtual void RunGui();

    // The application-object reference, set and cleared by TQuillary.
    static TApp* AppObject;

    bool GuiMode = false;
    std::unique_ptr<TFileLogAppender> FileLogAppender;
    std::string AppName;
    int ExitCode = 0;
};
