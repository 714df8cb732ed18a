/*
 * Checks runtime loading of the SSH library. Load failures must name the library and give the
 * loader's reason, and every function in the QUILLARY_SSH_FUNCTIONS list must resolve. A death
 * test checks that libssh is mapped only once a session actually needs it. SshLibraryMapped asks
 * the dynamic loader, without loading anything, whether libssh is already in the process.
 * ConnectError runs one connect attempt and returns its runtime_error text.
 */
#include "platform/ssh/USshLibrary.h"
#include "platform/ssh/USshSession.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {
const char* const AbsentLibrary = "libquillary-absent-ssh.so.4";

bool SshLibraryMapped()
{
    // RTLD_NOLOAD returns a handle only when the library is already loaded; that handle adds a
    // reference, so it is closed again at once.
    void* handle = dlopen("libssh.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

std::string ConnectError()
{
    TSshSession session;
    try {
        session.Connect("127.0.0.1", 22, "", 5, "known_hosts");
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}
}

TEST(SshLibrary, LoadFailuresNameTheLibraryAndTheReason)
{
    const struct {
        const char* Library;
        const char* Expected;
    } cases[] = {
        {AbsentLibrary, "Can not load the SSH library libquillary-absent-ssh.so.4: "
                        "libquillary-absent-ssh.so.4: cannot open shared object file"},
        // A library that is there but is not libssh.
        {"libc.so.6", "The SSH library libc.so.6 lacks the function ssh_channel_close: "},
    };
    for (const auto& c : cases) {
        std::string error = "(no error)";
        try {
            LoadSshLibrary(c.Library);
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        // rfind with position 0 checks that the error starts with the expected text; the loader's
        // wording after it may vary.
        EXPECT_EQ(error.rfind(c.Expected, 0), 0u) << c.Library << ": " << error;
    }
}

TEST(SshLibrary, LoadsEveryFunction)
{
    const TSshFunctions functions = LoadSshLibrary("libssh.so.4");
// One expectation is generated per listed function, so a function added to the list is checked
// without changing this test.
#define QUILLARY_SSH_CHECK(name) EXPECT_NE(functions.name, nullptr) << #name;
    QUILLARY_SSH_FUNCTIONS(QUILLARY_SSH_CHECK)
#undef QUILLARY_SSH_CHECK
}

// In a fresh process, so that no earlier test has loaded libssh: nothing maps
// it before the first session; a session without the library fails with the
// library's name, again on a second try; with the library there it loads.
TEST(SshLibraryDeathTest, MissingLibraryFailsTheSessionClearlyAndLoadsOnlyOnUse)
{
    // The threadsafe style runs the death test in a fresh run of the test binary, so no earlier
    // test in this process can have mapped libssh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (SshLibraryMapped()) {
                std::fputs("libssh mapped before any session\n", stderr);
                std::exit(1);
            }
            SetSshLibraryNameForTests(AbsentLibrary);
            const std::string first = ConnectError();
            const std::string second = ConnectError();
            if (first != second || SshLibraryMapped()) {
                std::fputs("second try differs or libssh mapped\n", stderr);
                std::exit(1);
            }
            SetSshLibraryNameForTests("libssh.so.4");
            Ssh();
            std::fprintf(stderr, "%s|%s\n", first.c_str(), SshLibraryMapped() ? "mapped" : "not mapped");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "Can not load the SSH library libquillary-absent-ssh\\.so\\.4: "
        "[^|]*cannot open shared object file[^|]*\\|mapped");
}
