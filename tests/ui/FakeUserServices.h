/*
 * Stands in for the user in window tests. The constructor installs the object as the current
 * TUserServices, and the destructor reinstalls the one it replaced, so nested instances must end
 * in reverse order. Open and save dialogs take their answers in turn from Files and record each
 * filter. Every question returns Answer and is recorded with its caption.
 */
#pragma once
// User services that answer from a script: the next file names to choose
// (an empty entry cancels), the answer to questions; every message and
// question is recorded.
#include "core/UUserServices.h"

#include <deque>
#include <string>
#include <vector>

class TFakeUserServices : public TUserServices {
public:
    // Install hands back the services being replaced, kept in Previous for the destructor.
    TFakeUserServices() { Previous = TUserServices::Install(this); }
    ~TFakeUserServices() override { TUserServices::Install(Previous); }

    std::deque<std::string> Files;  // answers of the file dialogs; "" cancels
    // The reply of every Ask, whatever buttons the caller offers.
    TMsgButton Answer = mbYes;
    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    std::vector<std::string> Filters;

    void ShowMessage(const std::string& text, TMsgKind, const std::string&) override { Messages.push_back(text); }
    TMsgButton Ask(const std::string& text, int, TMsgButton, TMsgKind, const std::string& caption) override
    {
        // Recorded as "caption: text", so a test can match either part.
        Questions.push_back(caption + ": " + text);
        return Answer;
    }
    // Open and save dialogs share one queue of answers, consumed in the order the dialogs open.
    bool ChooseOpenFile(const std::string&, const std::string& filter, std::string& path) override
    {
        return Next(filter, path);
    }
    bool ChooseSaveFile(const std::string&, const std::string& filter, const std::string&, std::string& path) override
    {
        return Next(filter, path);
    }
    // The folder chooser always cancels and RunProgram reports -1; a subclass overrides RunProgram
    // to record programs started.
    bool ChooseFolder(const std::string&, std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }
    int RunProgram(const std::string&, const std::vector<std::string>&, bool) override { return -1; }

private:
    // Records the filter before looking at the queue, so Filters lists every dialog shown, even
    // one that cancels. An empty queue or an empty entry cancels and leaves path as it was; for
    // example Files {"a", ""} answers "a", then cancels, then cancels again.
    bool Next(const std::string& filter, std::string& path)
    {
        Filters.push_back(filter);
        if (Files.empty())
            return false;
        const std::string file = Files.front();
        Files.pop_front();
        if (file.empty())
            return false;
        path = file;
        return true;
    }

    TUserServices* Previous = nullptr;
};
