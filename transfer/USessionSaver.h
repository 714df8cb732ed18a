#pragma once
// Saving a task session through the "Save Session" dialog, and the question
// whether a changed session is to be saved before its dialog closes.
//
// The dialog itself is a window: the window layer implements
// TSessionSaveDialog and hands it to the session manager; the question goes
// through TUserServices.
#include <string>

class TTaskSession;

// What the "Save Session" dialog shows and answers.
struct TSessionSaveRequest {
    // "Save Session (" + the caption, line ends as two blanks, + ")".
    std::string Description;
    std::string FileFilter;
    std::string DefaultExt;
    // In: the session's file name; out: the accepted, completed name.
    std::string FileName;
    // Out: the user chose "Save && Make Batch File".
    bool MakeBatch = false;
};

class TSessionSaveDialog {
public:
    virtual ~TSessionSaveDialog() = default;
    // Shows the dialog modally; true when the user accepted a valid file name
    // (which then exists, possibly empty).
    virtual bool Execute(TSessionSaveRequest& request) = 0;
};

// The answer to "Save changed session now?".
enum class TSaveAnswer { Save, DontSave, Cancel };

// Completes and checks a task file name as the save dialog accepts it:
// empty (after trimming) is refused with "Please choose/enter Sessoin file.";
// a bare name gets its blanks turned into "_" and the configuration folder in
// front; a name without extension gets "." + defaultExt. A missing file is
// created empty. Returns the message for the user, empty when the name is
// valid; fileName holds the completed name in every case but the first.
std::string ValidateSessionFileName(std::string& fileName, const std::string& defaultExt);

// One save or one question for one session.
class TSessionSaver {
public:
    explicit TSessionSaver(TTaskSession& session) : Session(session) {}

    // Nothing is asked, and the answer is DontSave, when the session is
    // blank or not modified; otherwise the Yes/No/Cancel question
    // "Save changed session now?" CR LF + the session's caption.
    TSaveAnswer ConfirmSave();
    // Shows the dialog; when it is accepted, saves the session into the
    // chosen file (raising when that fails). True when the session was
    // written. Without a dialog nothing is saved.
    bool Save(TSessionSaveDialog* dialog);

    bool GetMakeBatch() const { return MakeBatch; }

private:
    TTaskSession& Session;
    bool MakeBatch = false;
};
