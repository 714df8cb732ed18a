#pragma once
// A connection to one SQLite database file (SQLite3 Multiple Ciphers build).
//
// Settings, read when Connect runs:
// - ProviderName: the database kind; only "SQLite" (letter case ignored) has
//   a provider here, any other name fails on Connect.
// - Database: the database file. Server, Port and Username are kept for the
//   connection text and mean nothing to SQLite.
// - Password: the key of an encrypted file (empty: not encrypted), unless the
//   option "EncryptionKey" is set, which then wins.
// - SpecificOptions, a list of name=value entries (names without regard to
//   case):
//     "ForceCreateDatabase"  True: create the file when it does not exist
//                            (never created otherwise);
//     "EncryptionAlgorithm"  scheme of an encrypted file: one of CipherNames()
//                            (the library's own "chacha20", "aes256cbc",
//                            "aes128cbc", "sqlcipher", "ascon128"; the formats
//                            of other tools "sqlcipher4" ... "sqlcipher1",
//                            "sqleet", "aegis"; the weak "rc4"). Empty: each
//                            of them in turn, stopping at the first that
//                            opens; a new file gets DefaultCipherName();
//     "EncryptionKey"        see Password;
//     "UseUnicode"           True: text columns get the wide field kinds.
//   Other options ("Direct", "NativeDate", "LockingMode", ...) are kept and
//   ignored.
// A new file (missing or empty) opened with a key has its encrypted header
// written at once, so that it never reads as a plain database later.
// Connect opens the file and reads its schema once, so that a wrong key, a
// file that is not a database or a locked file fails here. Every error carries
// the marker "data-access" and SQLite's own message.
//
// Threads: the connection belongs to the thread that opened it, which may
// lend it to one other thread for a while (a statement run off the window's
// thread: platform/sqlite/UDbWorker.h). From Lend to TakeBack the thread
// that claims it (Claim) uses it alone and every other thread is refused
// with the busy error; SQLite's own lock of the handle (the library is built
// thread-safe and the handle opened serialized) stands behind that rule.
#include "core/UStringUtils.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;
class TDbConnection;

// Tells the lender's thread when its connection is lent out for longer than
// a moment and when it is back (platform/sqlite/UDbWorker.h tells it), so
// that commands that need the connection can be switched off meanwhile.
class TDbBusySignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void Tell(bool busy) { Q_EMIT BusyChanged(busy); }

Q_SIGNALS:
    void BusyChanged(bool busy);
};

// Something that holds prepared statements of a connection (query, metadata).
// The connection tells it to finish them before it closes, and tells it when
// the connection itself goes away.
class TDbConnectionClient {
public:
    virtual ~TDbConnectionClient() = default;
    // Finish every prepared statement now (the connection is about to close).
    virtual void ReleaseStatements() = 0;
    // The connection is being destroyed: forget it.
    virtual void ConnectionDestroyed() = 0;
};

class TDbConnection {
public:
    TDbConnection() = default;
    explicit TDbConnection(const std::string& providerName) : ProviderName(providerName) {}
    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    const std::string& GetProviderName() const { return ProviderName; }
    void SetProviderName(const std::string& name) { ProviderName = name; }
    const std::string& GetServer() const { return Server; }
    void SetServer(const std::string& server) { Server = server; }
    int GetPort() const { return Port; }
    void SetPort(int port) { Port = port; }
    const std::string& GetDatabase() const { return Database; }
    void SetDatabase(const std::string& database) { Database = database; }
    const std::string& GetUsername() const { return Username; }
    void SetUsername(const std::string& username) { Username = username; }
    const std::string& GetPassword() const { return Password; }
    void SetPassword(const std::string& password) { Password = password; }

    TStringList& SpecificOptions() { return Options; }
    const TStringList& SpecificOptions() const { return Options; }
    std::string GetSpecificOption(const std::string& name) const;
    void SetSpecificOption(const std::string& name, const std::string& value);
    // The option "UseUnicode" read as a Boolean (false when unset).
    bool GetUseUnicode() const;

    // Milliseconds to wait for a lock held by another connection (5000 by
    // default); applies right away when connected.
    int GetBusyTimeout() const { return BusyTimeout; }
    void SetBusyTimeout(int milliseconds);

    // Opens the database; nothing happens when already connected.
    void Connect();
    // Finishes the statements of every query and metadata object on the
    // connection, then closes it (an open transaction is rolled back).
    // Nothing happens when not connected.
    void Disconnect();
    bool IsConnected() const { return Db != nullptr; }
    // Tells every query and metadata object on the connection to finish its
    // statements, as Disconnect does, and stays connected (before a drop,
    // which a statement still reading the table would block).
    void FinishStatements();
    // The SQLite version, such as "3.53.4".
    std::string GetServerVersion() const;

    // Transactions: Commit and Rollback do nothing outside a transaction.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    std::int64_t GetLastInsertRowId() const;
    // Rows inserted, updated or deleted through this connection since it
    // opened (every statement of every client counted).
    std::int64_t GetTotalChanges() const;

    // The open handle; raises "data-access: not connected ..." when closed,
    // and the busy error (RequireIdle) inside the step callback.
    sqlite3* GetHandle() const;
    // SQLite's interrupt and progress handler on a handle, for code that
    // does not call SQLite itself (the program exports none of SQLite's
    // symbols to its window module). On a handle of a TDbConnection the
    // handler shares SQLite's one progress slot with the step callback.
    static void Interrupt(sqlite3* handle);
    static void SetProgressHandler(sqlite3* handle, int steps, int (*handler)(void*), void* data);

    // A callback that SQLite calls every StepCallbackSteps steps of any
    // statement of this connection (a worker reads its stop flag in it);
    // returning false interrupts that statement only, through the
    // progress handler, as sqlite3_interrupt would, but without touching the
    // other statements open on the connection. Empty removes it; it stays
    // across a reconnect.
    void SetStepCallback(std::function<bool()> callback);
    static constexpr int StepCallbackSteps = 100;
    // True, for the calling thread, while the connection is lent to another
    // thread, or while the step callback runs (SQLite forbids preparing,
    // stepping or finishing a statement of the connection inside its
    // progress handler): the layer refuses with the busy error, and a grid
    // leaves its reading for later.
    bool IsBusy() const;
    // Raises "data-access: the database is busy with a running statement ..."
    // while IsBusy.
    void RequireIdle() const;

    // Lending (see the top of this file). Lend and TakeBack on the lending
    // thread; Claim on the borrowing thread, before it uses the connection.
    void Lend();
    void Claim();
    void TakeBack();
    bool IsLent() const { return Lent.load(); }
    // Made on first use, on the lending thread.
    TDbBusySignals* BusySignals();

    // The scheme names that "EncryptionAlgorithm" accepts, in the order
    // tried when it is empty.
    static const std::vector<std::string>& CipherNames();
    // The scheme of a new encrypted file when none is chosen ("chacha20").
    static const std::string& DefaultCipherName();
    // The scheme that opened the current file (one of CipherNames()); empty
    // for a plain file and when not connected.
    std::string GetOpenedCipher() const { return OpenedCipher; }

    // Registry of the objects that use this connection (queries, metadata,
    // grids); see FinishStatements.
    void AddClient(TDbConnectionClient* client);
    void RemoveClient(TDbConnectionClient* client);

private:
    // One attempt; returns the open handle, or null with the error text and
    // code when the schema could not be read with this cipher.
    sqlite3* OpenWith(const std::string& cipher, const std::string& key, bool create, std::string& error,
                      int& errorCode);
    void ExecSimple(const char* sql, const char* what);
    // Writes page 1 of a new, still empty encrypted database.
    void WriteNewHeader();

    std::string ProviderName;
    std::string Server;
    int Port = 0;
    std::string Database;
    std::string Username;
    std::string Password;
    TStringList Options;
    int BusyTimeout = 5000;
    sqlite3* Db = nullptr;
    std::string OpenedCipher;
    std::vector<TDbConnectionClient*> Clients;
    std::atomic<bool> Lent{false};
    std::atomic<std::thread::id> Borrower{};
    std::unique_ptr<TDbBusySignals> Signals;
public:
    // What shares SQLite's progress slot of the handle.
    struct TProgressSlots;

private:
    void RegisterHandle();
    void UnregisterHandle();
    std::shared_ptr<TProgressSlots> Progress;
};
