/*
 * Holds the process-wide TUserServices pointer and a fallback that Get returns while no
 * implementation is installed. The fallback prints each text to stderr and answers every request
 * as cancelled.
 */
#include "core/UUserServices.h"

#include <cstdio>

namespace {
// Without a window layer nobody can answer: every question is cancelled.
class TNoUserServices : public TUserServices {
public:
    void ShowMessage(const std::string& text, TMsgKind, const std::string&) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    TMsgButton Ask(const std::string& text, int buttons, TMsgButton, TMsgKind, const std::string&) override
    {
        std::fprintf(stderr, "%s\n", text.c_str());
        // Cancel when the set has it, else No; for example, mbYes | mbNo gives mbNo.
        return (buttons & mbCancel) ? mbCancel : mbNo;
    }
    bool ChooseOpenFile(const std::string&, const std::string&, std::string&) override { return false; }
    bool ChooseSaveFile(const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ChooseOpenOrNewFile(const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ChooseFolder(const std::string&, std::string&) override { return false; }
    bool OpenUrl(const std::string&) override { return false; }
    int RunProgram(const std::string&, const std::vector<std::string>&, bool) override { return -1; }
};

TNoUserServices NoUserServices;
// Not owned: Install stores the pointer as given, and the caller must keep the object alive while
// it is installed.
TUserServices* Installed = nullptr;
}

TUserServices& TUserServices::Get()
{
    return Installed ? *Installed : NoUserServices;
}

TUserServices* TUserServices::Install(TUserServices* services)
{
    // Install(nullptr) returns the current one and brings back the fallback.
    TUserServices* previous = Installed;
    Installed = services;
    return previous;
}
