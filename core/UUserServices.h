#pragma once
// Questions to the user and requests to the desktop, for code that must not
// show a window itself. The window layer installs the implementation over
// Qt (message boxes, file dialogs, the desktop's URL handler, QProcess);
// tests install their own and answer without a person. Without any
// installed implementation every call gives the answer of a cancelled
// dialog (no file, Cancel, false) and a message goes to stderr.
//
// Texts are UTF-8. A file filter is given in the form
// "description|pattern[;pattern]|description|pattern..." (e.g.
// "Sql file (*.sql)|*.sql|All files (*.*)|*.*").
#include <string>
#include <vector>

enum class TMsgKind { Information, Warning, Error, Confirmation };

// Buttons of a question; a set is an or-ed int of these values.
enum TMsgButton : int {
    mbNone = 0,
    mbOK = 1,
    mbCancel = 2,
    mbYes = 4,
    mbNo = 8,
    mbAbort = 16,
    mbRetry = 32,
    mbIgnore = 64,
};

class TUserServices {
public:
    virtual ~TUserServices() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const std::string& text, TMsgKind kind = TMsgKind::Information,
                             const std::string& caption = std::string()) = 0;
    // A question with the buttons of the set; returns the button pressed
    // (mbCancel, or mbNo when there is no Cancel, when the box is closed).
    virtual TMsgButton Ask(const std::string& text, int buttons, TMsgButton defaultButton,
                           TMsgKind kind = TMsgKind::Confirmation, const std::string& caption = std::string()) = 0;

    // File and folder choice; path holds the start value and receives the
    // choice. False when cancelled (path unchanged).
    virtual bool ChooseOpenFile(const std::string& caption, const std::string& filter, std::string& path) = 0;
    virtual bool ChooseSaveFile(const std::string& caption, const std::string& filter, const std::string& defaultExt,
                                std::string& path) = 0;
    // A file to open that need not exist yet: an existing file or a new
    // name, without an overwrite question (the caller decides what a new
    // name means); defaultExt goes after a name chosen without an extension.
    virtual bool ChooseOpenOrNewFile(const std::string& caption, const std::string& filter,
                                     const std::string& defaultExt, std::string& path) = 0;
    virtual bool ChooseFolder(const std::string& caption, std::string& path) = 0;

    // Opens a URL (http, https, mailto, file) with the desktop's handler.
    virtual bool OpenUrl(const std::string& url) = 0;
    // Starts a program with an argument list, never through a shell. With
    // wait, returns its exit code after it ended (-1 when it could not start
    // or crashed); without, 0 when it started and -1 when not.
    virtual int RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) = 0;

    // The installed implementation (a silent fallback when none is).
    static TUserServices& Get();
    // Installs an implementation (none: the fallback again); returns the
    // previous one. The caller keeps ownership.
    static TUserServices* Install(TUserServices* services);
};
