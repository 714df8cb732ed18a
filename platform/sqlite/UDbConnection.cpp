/*
 * Opens, configures and closes one SQLite handle, keeps the clients that must finish their
 * statements first, and guards each use with a lending rule. Connect builds the list of encryption
 * schemes to try, and OpenWith makes one attempt per scheme on a fresh handle until the schema can
 * be read. On success, RegisterHandle records the handle's progress slots in a process-wide map,
 * so that SetProgressHandler and the step callback share SQLite's single progress handler.
 * GetHandle and RequireIdle refuse use while the connection is lent or while the step callback
 * runs. Disconnect and the destructor release the clients first, then unregister the handle and
 * close it.
 */
#include "platform/sqlite/UDbConnection.h"

#include "core/UBoolText.h"
#include "core/UNameValueList.h"
#include "platform/sqlite/UDbError.h"
#include "platform/sqlite/UDbMemory.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

// Handler, Data and HandlerSteps are filled by SetProgressHandler, Callback by SetStepCallback.
// InCallback is atomic because IsBusy reads it from whichever thread asks.
struct TDbConnection::TProgressSlots {
    int (*Handler)(void*) = nullptr;
    void* Data = nullptr;
    int HandlerSteps = 0;
    std::function<bool()> Callback;
    std::atomic<bool> InCallback{false};
};

namespace {

bool FileExists(const std::string& fileName)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::path(fileName), error);
}

// The progress slots of every open handle of a TDbConnection (a worker
// thread opens connections of its own, hence the lock).
std::mutex RegistryMutex;
// Keyed by raw handle; it is read and changed only while RegistryMutex is held.
std::map<sqlite3*, TDbConnection::TProgressSlots*>& Registry()
{
    static std::map<sqlite3*, TDbConnection::TProgressSlots*> registry;
    return registry;
}

// A non-zero return makes SQLite interrupt the running statement. The external handler is asked
// first, and a stop from it skips the callback.
int RunProgressSlots(void* data)
{
    auto* slots = static_cast<TDbConnection::TProgressSlots*>(data);
    if (slots->Handler && slots->Handler(slots->Data) != 0)
        return 1;
    // InCallback keeps the callback from running again inside itself.
    if (!slots->Callback || slots->InCallback)
        return 0;
    slots->InCallback = true;
    bool goOn = false;
    try {
        goOn = slots->Callback();
    } catch (...) {
        // Nothing may cross SQLite's frames: an error ends the statement.
    }
    slots->InCallback = false;
    // A callback that throws leaves goOn false, so the statement is interrupted.
    return goOn ? 0 : 1;
}

void ApplyProgressSlots(sqlite3* handle, TDbConnection::TProgressSlots& slots)
{
    if (!slots.Handler && !slots.Callback) {
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        return;
    }
    // The single SQLite period must serve both users. Example: a handler at 1000 steps together
    // with the callback gives min(1000, 100) = 100, so the handler is called every 100 steps. A
    // handler alone keeps its 1000, and the callback alone gets 100.
    int steps = slots.Handler ? slots.HandlerSteps : TDbConnection::StepCallbackSteps;
    if (slots.Handler && slots.Callback)
        steps = std::min(steps, static_cast<int>(TDbConnection::StepCallbackSteps));
    // std::max keeps the period at least 1.
    sqlite3_progress_handler(handle, std::max(1, steps), RunProgressSlots, &slots);
}
}

TDbConnection::~TDbConnection()
{
    try {
        Disconnect();
    } catch (...) {
        // Closing never throws; nothing may escape a destructor anyway.
    }
    // Clients is emptied before anyone is told, so a client that calls RemoveClient during
    // ConnectionDestroyed changes nothing being iterated.
    const std::vector<TDbConnectionClient*> clients = Clients;
    Clients.clear();
    for (TDbConnectionClient* client : clients)
        client->ConnectionDestroyed();
}

std::string TDbConnection::GetSpecificOption(const std::string& name) const
{
    return GetListValue(Options, name);
}

void TDbConnection::SetSpecificOption(const std::string& name, const std::string& value)
{
    SetListValue(Options, name, value);
}

bool TDbConnection::GetUseUnicode() const
{
    return TextToBool(TrimText(GetSpecificOption("UseUnicode")), false);
}

void TDbConnection::SetBusyTimeout(int milliseconds)
{
    BusyTimeout = milliseconds;
    // Without a handle, the value is only stored; OpenWith applies it to the next handle.
    if (Db)
        sqlite3_busy_timeout(Db, BusyTimeout);
}

namespace {
// A scheme of encryption this build reads: the library's cipher and, for the
// formats of other tools, its "legacy" setting (0: the library's own format).
struct TCipherScheme {
    const char* Name;
    const char* Cipher;
    int Legacy;
};

// In the order of the trial: the library's current formats first (the first
// one is the default of new files), then the formats of other tools, then
// the weak RC4 last.
const TCipherScheme CipherSchemes[] = {
    {"chacha20", "chacha20", 0},   {"aes256cbc", "aes256cbc", 0}, {"aes128cbc", "aes128cbc", 0},
    {"sqlcipher", "sqlcipher", 0}, {"ascon128", "ascon128", 0},   {"sqlcipher4", "sqlcipher", 4},
    {"sqlcipher3", "sqlcipher", 3}, {"sqlcipher2", "sqlcipher", 2}, {"sqlcipher1", "sqlcipher", 1},
    {"sqleet", "chacha20", 1},     {"aegis", "aegis", 0},         {"rc4", "rc4", 0},
};

// Linear search with an exact, case-sensitive match; Connect lowercases the name first.
const TCipherScheme* FindScheme(const std::string& name)
{
    for (const TCipherScheme& scheme : CipherSchemes)
        if (name == scheme.Name)
            return &scheme;
    return nullptr;
}

std::uintmax_t FileSize(const std::string& fileName)
{
    std::error_code error;
    // A size that cannot be read counts as 0, which Connect takes as a new, empty file.
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(fileName), error);
    return error ? 0 : size;
}
}

const std::vector<std::string>& TDbConnection::CipherNames()
{
    // Built once, in the table's trial order.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> result;
        for (const TCipherScheme& scheme : CipherSchemes)
            result.push_back(scheme.Name);
        return result;
    }();
    return names;
}

const std::string& TDbConnection::DefaultCipherName()
{
    static const std::string name = CipherSchemes[0].Name;
    return name;
}

void TDbConnection::Connect()
{
    if (Db)
        return;
    InstallDbMemoryAllocator();
    // The comparison ignores letter case, so "SQLite" and "sqlite" both pass.
    if (LowerCaseAscii(ProviderName) != "sqlite") {
        if (ProviderName.empty())
            RaiseDataAccessError("the connection has no provider name");
        RaiseDataAccessError("no provider for the database kind " + QuotedForMessage(ProviderName) +
                             "; only SQLite database files can be opened");
    }
    if (Database.empty())
        RaiseDataAccessError("no database file name is given");

    const bool create = TextToBool(TrimText(GetSpecificOption("ForceCreateDatabase")), false);
    // Without the option, a missing file fails here with a plain message, before SQLite is called.
    if (!create && !FileExists(Database))
        RaiseDataAccessError("the database file " + QuotedForMessage(Database) + " does not exist");

    std::string key = GetSpecificOption("EncryptionKey");
    if (key.empty())
        key = Password;
    // A file that does not exist yet, or holds nothing, is a new database.
    const bool newFile = !FileExists(Database) || FileSize(Database) == 0;
    std::vector<std::string> ciphers;
    // Without a key there is one attempt, with an empty scheme name that OpenWith never looks up.
    if (key.empty()) {
        ciphers.push_back(std::string());
    } else {
        // Trimmed and lowercased, so " AES256CBC " matches "aes256cbc".
        const std::string algorithm = LowerCaseAscii(TrimText(GetSpecificOption("EncryptionAlgorithm")));
        if (algorithm.empty()) {
            // A new database gets the default scheme; any other is tried in turn.
            if (newFile)
                ciphers.push_back(DefaultCipherName());
            else
                ciphers = CipherNames();
        } else {
            if (!FindScheme(algorithm)) {
                std::string known;
                for (const std::string& name : CipherNames())
                    known += (known.empty() ? "" : ", ") + name;
                RaiseDataAccessError("unknown encryption algorithm " + QuotedForMessage(algorithm) + " (known: " +
                                     known + ")");
            }
            ciphers.push_back(algorithm);
        }
    }

    std::string error;
    int errorCode = SQLITE_OK;
    for (const std::string& cipher : ciphers) {
        Db = OpenWith(cipher, key, create, error, errorCode);
        if (Db) {
            OpenedCipher = cipher;
            RegisterHandle();
            // A new encrypted database gets its encrypted header now: left
            // empty, a later open without the key would make it a plain one.
            if (create && newFile && !key.empty())
                WriteNewHeader();
            return;
        }
        // Only a cipher or key that does not fit is worth another attempt.
        if ((errorCode & 0xff) != SQLITE_NOTADB)
            break;
    }
    // The hint depends on whether a key was given, and applies only to the not-a-database result.
    std::string hint;
    if ((errorCode & 0xff) == SQLITE_NOTADB)
        hint = key.empty() ? " (not a database, or an encrypted one opened without its key)"
                           : " (wrong key or encryption algorithm, or not a database)";
    RaiseDataAccessError("cannot open the database file " + QuotedForMessage(Database) + ": " + error + hint);
}

void TDbConnection::WriteNewHeader()
{
    // Setting a header field writes page 1 (and with it the cipher's salt).
    const int rc = sqlite3_exec(Db, "PRAGMA user_version = 0", nullptr, nullptr, nullptr);
    // On failure the handle is unregistered and closed before raising, so the registry keeps no
    // entry for a handle that is gone.
    if (rc != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(Db);
        UnregisterHandle();
        sqlite3_close_v2(Db);
        Db = nullptr;
        OpenedCipher.clear();
        RaiseDataAccessError("cannot write the header of the new database file " + QuotedForMessage(Database) +
                             ": " + message);
    }
}

sqlite3* TDbConnection::OpenWith(const std::string& cipher, const std::string& key, bool create, std::string& error,
                                 int& errorCode)
{
    sqlite3* db = nullptr;
    // Serialized: a thread that reached the handle against the lending rule
    // waits for SQLite's lock instead of running beside the borrower.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE |
                      (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(Database.c_str(), &db, flags, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, BusyTimeout);
        if (!key.empty()) {
            // The settings belong to this handle only; every trial has its own.
            const TCipherScheme* scheme = FindScheme(cipher);
            // A negative result from either config call fails the attempt. The legacy setting
            // applies only where Legacy is not 0: "sqlcipher3", for example, selects the sqlcipher
            // cipher with legacy 3.
            if (!scheme || sqlite3mc_config(db, "cipher", sqlite3mc_cipher_index(scheme->Cipher)) < 0 ||
                (scheme->Legacy != 0 && sqlite3mc_config_cipher(db, scheme->Cipher, "legacy", scheme->Legacy) < 0))
                rc = SQLITE_ERROR;
            else
                rc = sqlite3_key_v2(db, "main", key.data(), static_cast<int>(key.size()));
        }
        // Reading the schema once proves the key and the file.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        return db;
    errorCode = rc;
    // The handle's own message is preferred. When no handle exists, or the handle holds no error,
    // the code's generic text is used instead. sqlite3_close_v2 accepts a null handle.
    error = db && sqlite3_errcode(db) != SQLITE_OK ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return nullptr;
}

void TDbConnection::FinishStatements()
{
    // The check runs first, so another thread cannot release the statements while the connection
    // is lent.
    RequireIdle();
    // The loop runs over a copy, so a client that leaves the registry during release does not
    // disturb it.
    const std::vector<TDbConnectionClient*> clients = Clients;
    for (TDbConnectionClient* client : clients)
        client->ReleaseStatements();
}

void TDbConnection::Disconnect()
{
    if (!Db)
        return;
    // Statements are finished before the close, since sqlite3_close_v2 with statements still open
    // leaves the handle unclosed until they end.
    FinishStatements();
    // The handle is unregistered before sqlite3_close_v2 frees it, while its address still names
    // this connection.
    UnregisterHandle();
    sqlite3_close_v2(Db);
    Db = nullptr;
    OpenedCipher.clear();
}

std::string TDbConnection::GetServerVersion() const
{
    return sqlite3_libversion();
}

sqlite3* TDbConnection::GetHandle() const
{
    if (!Db)
        RaiseDataAccessError("not connected to a database");
    // Besides requiring a handle, this refuses callers while IsBusy holds.
    RequireIdle();
    return Db;
}

void TDbConnection::Interrupt(sqlite3* handle)
{
    sqlite3_interrupt(handle);
}

void TDbConnection::SetProgressHandler(sqlite3* handle, int steps, int (*handler)(void*), void* data)
{
    std::lock_guard<std::mutex> lock(RegistryMutex);
    const auto found = Registry().find(handle);
    // A handle that belongs to no TDbConnection gets the handler directly. A registered one stores
    // it in its slots, where steps <= 0 removes the handler.
    if (found == Registry().end()) {
        sqlite3_progress_handler(handle, steps, handler, data);
        return;
    }
    TProgressSlots& slots = *found->second;
    slots.Handler = steps > 0 ? handler : nullptr;
    slots.Data = data;
    slots.HandlerSteps = steps;
    ApplyProgressSlots(handle, slots);
}

void TDbConnection::SetStepCallback(std::function<bool()> callback)
{
    // The slots are created on demand, so a callback set before Connect is kept and RegisterHandle
    // reuses it.
    if (!Progress)
        Progress = std::make_shared<TProgressSlots>();
    Progress->Callback = std::move(callback);
    if (Db) {
        std::lock_guard<std::mutex> lock(RegistryMutex);
        ApplyProgressSlots(Db, *Progress);
    }
}

bool TDbConnection::IsBusy() const
{
    // Until Claim runs, Borrower is the empty id, so every thread, the lender included, counts as
    // busy between Lend and Claim.
    if (Lent.load() && Borrower.load() != std::this_thread::get_id())
        return true;
    // The borrowing thread is busy too while its own callback runs.
    return Progress && Progress->InCallback;
}

void TDbConnection::Lend()
{
    // Borrower is cleared before Lent turns true, so no thread counts as the borrower of the new
    // lending.
    Borrower = std::thread::id();
    Lent = true;
}

void TDbConnection::Claim()
{
    Borrower = std::this_thread::get_id();
}

void TDbConnection::TakeBack()
{
    // Lent is cleared first, so the connection is free again before the borrower id is reset.
    Lent = false;
    Borrower = std::thread::id();
}

TDbBusySignals* TDbConnection::BusySignals()
{
    if (!Signals)
        Signals = std::make_unique<TDbBusySignals>();
    return Signals.get();
}

void TDbConnection::RequireIdle() const
{
    if (IsBusy())
        RaiseDataAccessError("the database is busy with a running statement; wait for it to end or stop it");
}

void TDbConnection::RegisterHandle()
{
    if (!Progress)
        Progress = std::make_shared<TProgressSlots>();
    // The handler of a previous handle is dropped; the step callback stays.
    Progress->Handler = nullptr;
    std::lock_guard<std::mutex> lock(RegistryMutex);
    // Maps the new handle to the shared slots and installs the combined handler right away.
    Registry()[Db] = Progress.get();
    ApplyProgressSlots(Db, *Progress);
}

void TDbConnection::UnregisterHandle()
{
    std::lock_guard<std::mutex> lock(RegistryMutex);
    Registry().erase(Db);
}

void TDbConnection::ExecSimple(const char* sql, const char* what)
{
    sqlite3* db = GetHandle();
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        RaiseSqliteError(db, rc, what);
}

void TDbConnection::StartTransaction()
{
    ExecSimple("BEGIN", "cannot start a transaction");
}

void TDbConnection::Commit()
{
    // InTransaction reads SQLite's autocommit state, so a COMMIT outside BEGIN is skipped and
    // never raises.
    if (InTransaction())
        ExecSimple("COMMIT", "cannot commit the transaction");
}

void TDbConnection::Rollback()
{
    if (InTransaction())
        ExecSimple("ROLLBACK", "cannot roll back the transaction");
}

bool TDbConnection::InTransaction() const
{
    // sqlite3_get_autocommit returns 0 only while a transaction is open; without a handle the
    // answer is false.
    return Db && sqlite3_get_autocommit(Db) == 0;
}

std::int64_t TDbConnection::GetLastInsertRowId() const
{
    return sqlite3_last_insert_rowid(GetHandle());
}

std::int64_t TDbConnection::GetTotalChanges() const
{
    return sqlite3_total_changes64(GetHandle());
}

void TDbConnection::AddClient(TDbConnectionClient* client)
{
    // Adding a client twice keeps one entry.
    if (std::find(Clients.begin(), Clients.end(), client) == Clients.end())
        Clients.push_back(client);
}

void TDbConnection::RemoveClient(TDbConnectionClient* client)
{
    // Removing a client that is absent changes nothing.
    Clients.erase(std::remove(Clients.begin(), Clients.end(), client), Clients.end());
}
