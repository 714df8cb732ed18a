#pragma once
// Helpers of the logon tests: the configuration folder in a temporary folder
// for one test, and database files made ready for a logon.
#include "DbTestSupport.h"

#include "core/UAppUtils.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Points the per-user configuration location at a fresh temporary folder
// (created) for the life of the object.
class TTempConfigHome {
public:
    TTempConfigHome()
    {
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        Saved = saved ? saved : "";
        setenv("XDG_CONFIG_HOME", Home.Path().c_str(), 1);
        EnsureAppDataDir();
    }
    ~TTempConfigHome() { setenv("XDG_CONFIG_HOME", Saved.c_str(), 1); }
    TTempConfigHome(const TTempConfigHome&) = delete;
    TTempConfigHome& operator=(const TTempConfigHome&) = delete;

private:
    TTempDir Home;
    std::string Saved;
};

// Creates a database file holding table t with one row, enciphered with key
// under cipher when key is not empty.
inline void CreateDatabaseFile(const std::string& file, const std::string& key = std::string(),
                               const std::string& cipher = std::string())
{
    CreateDatabase(file, "create table t(x); insert into t values (42);", key, cipher);
}

// The permission bits of a file.
inline unsigned FileMode(const std::string& file)
{
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 0777;
}

inline bool Exists(const std::string& file)
{
    return std::filesystem::exists(std::filesystem::path(file));
}
