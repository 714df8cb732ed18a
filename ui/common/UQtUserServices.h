#pragma once
// The user services over Qt: message boxes, file and folder dialogs, the
// desktop's URL handler and QProcess (an argument list, never a shell).
// Window mode installs one for its whole run.
#include "core/UUserServices.h"

#include <QString>

class TQtUserServices : public TUserServices {
public:
    void ShowMessage(const std::string& text, TMsgKind kind, const std::string& caption) override;
    TMsgButton Ask(const std::string& text, int buttons, TMsgButton defaultButton, TMsgKind kind,
                   const std::string& caption) override;
    bool ChooseOpenFile(const std::string& caption, const std::string& filter, std::string& path) override;
    bool ChooseSaveFile(const std::string& caption, const std::string& filter, const std::string& defaultExt,
                        std::string& path) override;
    bool ChooseOpenOrNewFile(const std::string& caption, const std::string& filter, const std::string& defaultExt,
                             std::string& path) override;
    bool ChooseFolder(const std::string& caption, std::string& path) override;
    bool OpenUrl(const std::string& url) override;
    int RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool wait) override;
};

// "desc|pattern[;pattern]|desc|pattern..." as a Qt file-dialog filter:
// "desc (pattern pattern);;desc (pattern)". A description that already
// shows its patterns in parentheses keeps them as they are; a missing last
// pattern stands for every file. Empty gives empty.
QString ToQtFileFilter(const std::string& filter);
