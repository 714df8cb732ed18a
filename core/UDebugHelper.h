#pragma once
#include <string>

// The in-memory debug log on "Global": everything logged, capped at 512 KiB.
class TDebugHelper {
public:
    static void Init();
    static void Done();
    static std::string GetLog();
    static void ClearLog();
};
