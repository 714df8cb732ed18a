/*
 * Finds the window mode in one of two ways: an object linked in through SetWindowMode, or the
 * shared module beside the executable. The module is opened with dlopen and its exported entry is
 * called. Loading is guarded by call_once, so it happens once per process.
 */
#include "app/UWindowMode.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <mutex>
#include <stdexcept>

namespace {
TWindowMode* LinkedWindowMode = nullptr;

// The folder of the running program's file, with a trailing slash.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so only the returned byte count is used. A result of
    // zero or -1 throws.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        throw std::runtime_error("Cannot find the program's own file to load the window module.");
    std::string folder(path, static_cast<size_t>(length));
    // "/opt/q/bin/quillary" gives "/opt/q/bin/". A path without any '/' gives npos + 1 = 0, which
    // yields an empty folder.
    return folder.substr(0, folder.rfind('/') + 1);
}

TWindowMode* LoadWindowModule()
{
    const std::string file = ProgramFolder() + WindowModuleFileName;
    // Loaded once and kept for the rest of the run: its objects live until exit.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw std::runtime_error("Cannot load the window module " + file + ": " + dlerror());
    auto* entry = reinterpret_cast<TWindowMode* (*)()>(dlsym(module, WindowModuleEntryName));
    if (!entry)
        throw std::runtime_error("The window module " + file + " has no entry " + WindowModuleEntryName + ".");
    return entry();
}
}

TWindowMode& GetWindowMode()
{
    // Checked on every call, so SetWindowMode takes effect even after the module has been loaded.
    if (LinkedWindowMode)
        return *LinkedWindowMode;
    static std::once_flag loaded;
    static TWindowMode* loadedMode = nullptr;
    // If LoadWindowModule throws, the flag stays unset and the next call tries to load again.
    std::call_once(loaded, [] { loadedMode = LoadWindowModule(); });
    return *loadedMode;
}

void SetWindowMode(TWindowMode* windowMode)
{
    LinkedWindowMode = windowMode;
}
