#include "platform/ssh/USshLibrary.h"

#include <dlfcn.h>

#include <mutex>
#include <stdexcept>

namespace {
std::mutex NameLock;
std::string LibraryName = "libssh.so.4";

std::string LoaderError()
{
    const char* text = dlerror();
    return text ? std::string(text) : std::string("unknown error");
}
}

TSshFunctions LoadSshLibrary(const std::string& libraryName)
{
    dlerror();
    void* handle = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        throw std::runtime_error("Can not load the SSH library " + libraryName + ": " + LoaderError() + ".");

    TSshFunctions functions;
    auto resolve = [&](const char* name) {
        dlerror();
        void* address = dlsym(handle, name);
        if (!address) {
            const std::string reason = LoaderError();
            dlclose(handle);
            throw std::runtime_error("The SSH library " + libraryName + " lacks the function " + name + ": " +
                                     reason + ".");
        }
        return address;
    };
#define QUILLARY_SSH_RESOLVE(name) functions.name = reinterpret_cast<decltype(functions.name)>(resolve(#name));
    QUILLARY_SSH_FUNCTIONS(QUILLARY_SSH_RESOLVE)
#undef QUILLARY_SSH_RESOLVE
    // The handle is kept: libssh's own constructor has set it up, and its
    // destructor cleans up when the program ends.
    return functions;
}

const TSshFunctions& Ssh()
{
    // A throwing initializer leaves the static uninitialized: the next call
    // tries again and reports the same error.
    static const TSshFunctions functions = LoadSshLibrary(SshLibraryName());
    return functions;
}

std::string SshLibraryName()
{
    std::lock_guard<std::mutex> lock(NameLock);
    return LibraryName;
}

void SetSshLibraryNameForTests(const std::string& libraryName)
{
    std::lock_guard<std::mutex> lock(NameLock);
    LibraryName = libraryName;
}
