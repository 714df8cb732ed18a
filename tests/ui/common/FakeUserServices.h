#pragma once
// User services that answer in place of a person and record every request.
// Questions take their answers from Answers, then Answer; file and folder
// choices take theirs from Files (an empty entry, or none left, cancels).
// Installed for the life of the object.
#include "core/UUserServices.h"

#include <deque>
#include <string>
#include <vector>

class TFakeUserServices : public TUserServices {
public:
    // answer: the answer to every question once Answers is used up.
    explicit TFakeUserServices(TMsgButton answer = mbCancel) : Answer(answer)
    {
        Previous = TUserServices::Install(this);
    }
    ~TFakeUserServices() override { TUserServices::Install(Previous); }
    TFakeUserServices(const TFakeUserServices&) = delete;
    TFakeUserServices& operator=(const TFakeUserServices&) = delete;

    // The script.
    std::deque<TMsgButton> Answers;
    TMsgButton Answer;
    std::deque<std::string> Files;

    // Messages and questions: text, kind and caption of each.
    std::vector<std::string> Messages;
    std::vector<TMsgKind> MessageKinds;
    std::vector<std::string> MessageCaptions;
    std::vector<std::string> Questions;
    std::vector<std::string> QuestionCaptions;
    // File and folder choices: the filter ("" for a folder) and the start
    // path of each.
    std::vector<std::string> Filters;
    std::vector<std::string> FileStarts;
    // The default extension of each choice of a file that need not exist.
    std::vector<std::string> OpenOrNewExts;
    // Opened URLs and started programs.
    std::vector<std::string> Urls;
    std::vector<std::string> Programs;
    std::vector<std::vector<std::string>> ProgramArguments;

    void ShowMessage(const std::string& text, TMsgKind kind, const std::string& caption) override
    {
        Messages.push_back(text);
        MessageKinds.push_back(kind);
        MessageCaptions.push_back(caption);
    }
    TMsgButton Ask(const std::string& text, int, TMsgButton, TMsgKind, const std::string& caption) override
    {
        Questions.push_back(text);
        QuestionCaptions.push_back(caption);
        if (Answers.empty())
            return Answer;
        const TMsgButton answer = Answers.front();
        Answers.pop_front();
        return answer;
    }
    bool ChooseOpenFile(const std::string&, const std::string& filter, std::string& path) override
    {
        return Choose(filter, path);
    }
    bool ChooseSaveFile(const std::string&, const std::string& filter, const std::string&, std::string& path) override
    {
        return Choose(filter, path);
    }
    bool ChooseOpenOrNewFile(const std::string&, const std::string& filter, const std::string& defaultExt,
                             std::string& path) override
    {
        OpenOrNewExts.push_back(defaultExt);
        return Choose(filter, path);
    }
    bool ChooseFolder(const std::string&, std::string& path) override { return Choose(std::string(), path); }
    bool OpenUrl(const std::string& url) override
    {
        Urls.push_back(url);
        return true;
    }
    int RunProgram(const std::string& program, const std::vector<std::string>& arguments, bool) override
    {
        Programs.push_back(program);
        ProgramArguments.push_back(arguments);
        return 0;
    }

private:
    bool Choose(const std::string& filter, std::string& path)
    {
        Filters.push_back(filter);
        FileStarts.push_back(path);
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
