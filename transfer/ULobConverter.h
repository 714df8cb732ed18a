#pragma once
// The common base of the large-object importer, exporter and merger: one
// statement or query of the job on the program's connection, a scratch buffer
// for one large object, the position of the current record and the job's
// session for the session log line.
#include "transfer/UIterativeConverter.h"

#include <memory>
#include <string>

class TDBDictionary;
class TDbConnection;
class TDbQuery;
class TTaskSession;

class TLobConverter : public TIterativeConverter {
public:
    TLobConverter();
    ~TLobConverter() override;

    // The connection the job runs on and the dictionary that quotes its
    // names (the LOB object factory hands in the program's own).
    void SetConnection(TDbConnection* connection);
    TDbConnection* GetConnection() const { return Connection; }
    void SetDictionary(TDBDictionary* dictionary) { Dictionary = dictionary; }
    TDBDictionary* GetDictionary() const { return Dictionary; }

protected:
    // In window mode only: logs the session's caption, writes its keys to
    // "recent." + its default extension in the configuration folder and logs
    // that file's text (all at debug level on "Global").
    void LogSession();
    // The dictionary, raising a clear error when none was set.
    TDBDictionary& RequireDictionary() const;

    // Scratch buffer for one large object, reused from record to record.
    std::string MemoryStream;
    std::unique_ptr<TDbQuery> Query;
    int RecordIndex = 0;
    TTaskSession* Session = nullptr;

private:
    TDbConnection* Connection = nullptr;
    TDBDictionary* Dictionary = nullptr;
};
