#pragma once
#include <string>

class TLogger;

// Registry of named loggers ("Global", "cmdline"); names are compared without
// regard to letter case. The registry owns its loggers.
class TLog {
public:
    static void Init();
    static void Done();
    static TLogger* GetLogger(const std::string& name);
    static TLogger* Global() { return GetLogger("Global"); }
};
