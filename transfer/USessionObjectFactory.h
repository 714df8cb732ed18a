#pragma once
// Turns a task file into the session, executor and outputer of its job (the
// command-line run). CreateSession and CreateExecutor are asked only for a
// file that CanHandle accepted; for any other they return none. The caller
// owns what the factory returns.
#include <memory>
#include <string>

class TOutputer;
class TSessionExecutor;
class TTaskSession;

class TSessionObjectFactory {
public:
    TSessionObjectFactory() = default;
    virtual ~TSessionObjectFactory() = default;
    TSessionObjectFactory(const TSessionObjectFactory&) = delete;
    TSessionObjectFactory& operator=(const TSessionObjectFactory&) = delete;

    virtual bool CanHandle(const std::string& fileName) const = 0;
    // The session of the file's kind, loaded from the file. Raises, saying
    // why, for a file that cannot serve as a task of that kind.
    virtual std::unique_ptr<TTaskSession> CreateSession(const std::string& fileName) const = 0;
    // The executor of the file's kind; its session is not set.
    virtual std::unique_ptr<TSessionExecutor> CreateExecutor(const std::string& fileName) const = 0;
    // The outputer that writes the job's lines to the log file.
    virtual std::unique_ptr<TOutputer> CreateOutputer(const std::string& fileName,
                                                      const std::string& logFile) const = 0;
};
