#pragma once
// libssh, loaded when the first SSH session is made instead of by the
// dynamic loader at every start: a run without a tunnel never maps it (nor
// the crypto libraries it pulls in). The libssh header gives the types and
// the prototypes; every function the ssh code calls is resolved into a
// table of pointers of exactly those types.
#include <libssh/libssh.h>

#include <string>

// Every libssh function this program calls; add a name here before using it.
#define QUILLARY_SSH_FUNCTIONS(X)   \
    X(ssh_channel_close)            \
    X(ssh_channel_free)             \
    X(ssh_channel_is_closed)        \
    X(ssh_channel_is_eof)           \
    X(ssh_channel_new)              \
    X(ssh_channel_open_forward)     \
    X(ssh_channel_read_nonblocking) \
    X(ssh_channel_send_eof)         \
    X(ssh_channel_write)            \
    X(ssh_clean_pubkey_hash)        \
    X(ssh_connect)                  \
    X(ssh_disconnect)               \
    X(ssh_event_add_session)        \
    X(ssh_event_dopoll)             \
    X(ssh_event_free)               \
    X(ssh_event_new)                \
    X(ssh_event_remove_session)     \
    X(ssh_free)                     \
    X(ssh_get_error)                \
    X(ssh_get_fd)                   \
    X(ssh_get_hexa)                 \
    X(ssh_get_publickey_hash)       \
    X(ssh_get_server_publickey)     \
    X(ssh_get_status)               \
    X(ssh_is_connected)             \
    X(ssh_key_free)                 \
    X(ssh_key_type)                 \
    X(ssh_new)                      \
    X(ssh_options_get)              \
    X(ssh_options_set)              \
    X(ssh_pki_export_pubkey_base64) \
    X(ssh_pki_import_privkey_file)  \
    X(ssh_session_is_known_server)  \
    X(ssh_session_update_known_hosts) \
    X(ssh_set_blocking)             \
    X(ssh_string_free_char)         \
    X(ssh_userauth_password)        \
    X(ssh_userauth_publickey)

// One pointer per function, named and typed as libssh declares it.
struct TSshFunctions {
#define QUILLARY_SSH_POINTER(name) decltype(&::name) name = nullptr;
    QUILLARY_SSH_FUNCTIONS(QUILLARY_SSH_POINTER)
#undef QUILLARY_SSH_POINTER
};

// Opens the shared library of that name and resolves every function.
// Throws std::runtime_error naming the library and the loader's reason when
// the library cannot be opened or lacks a function; nothing stays loaded then.
TSshFunctions LoadSshLibrary(const std::string& libraryName);

// The functions of libssh, loaded on the first call (thread-safe). A failed
// load throws as LoadSshLibrary does, and the next call tries again. The
// library stays loaded until the program ends.
const TSshFunctions& Ssh();

// The library Ssh() loads; "libssh.so.4" unless a test set another name
// before the first successful load.
std::string SshLibraryName();
void SetSshLibraryNameForTests(const std::string& libraryName);
