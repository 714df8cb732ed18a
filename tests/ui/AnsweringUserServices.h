#pragma once
// User services for window tests: records every message and question and
// answers questions and file choices from what the test set beforehand.
// Installed for the life of the object.
#include "core/UUserServices.h"

#include <string>
#include <vector>

class TAnsweringUserServices : public TUserServices {
public:
    TAnsweringUserServices() { Previous = TUserServices::Install(this); }
    ~TAnsweringUserServices() override { TUserServices::Install(Previous); }
    TAnsweringUserServices(const TAnsweringUserServices&) = delete;
    TAnsweringUserServices& operator=(const TAnsweringUserServices&) = delete;

    void ShowMessage(const std::string& text, TMsgKind, const std::string&) override { Messages.push_back(text); }
    TMsgButton Ask(const std::string& text, int, TMsgButton, TMsgKind, const std::string&) override
    {
        Questions.push_back(text);
        return Answer;
    }
    bool ChooseOpenFile(const std::string& caption, const std::string& filter, std::string& path) override
    {
        FileCaption = caption;
        FileFilter = filter;
        FileStart = path;
        if (ChosenFile.empty())
            return false;
        path = ChosenFile;
        return true;
    }
    bool ChooseSaveFile(const std::string&, const std::string&, const std::string&, std::string&) override
    {
        return false;
    }
    bool ChooseFolder(const std::string&, std::string&) override { return false; }
    bool OpenUrl(const std::string& url) override
    {
        Urls.push_back(url);
        return true;
    }
    int RunProgram(const std::string&, const std::vector<std::string>&, bool) override { return -1; }

    // The answer to every question.
    TMsgButton Answer = mbCancel;
    // The file a file chooser returns (empty: cancelled).
    std::string ChosenFile;

    std::vector<std::string> Messages;
    std::vector<std::string> Questions;
    std::vector<std::string> Urls;
    std::string FileCaption;
    std::string FileFilter;
    std::string FileStart;

private:
    TUserServices* Previous = nullptr;
};
