#pragma once
// The process's own memory figures, read from /proc/self/status.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// The figure in KiB after KEY ("VmRSS:", "VmHWM:"), or -1 when absent.
inline long StatusKiB(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0)
            return std::strtol(line.c_str() + length, nullptr, 10);
    return -1;
}

// The peak resident size so far.
inline long PeakRssKiB()
{
    return StatusKiB("VmHWM:");
}
