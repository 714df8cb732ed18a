#pragma once
// The source and destination database object providers, at class level. The
// application object sets both to its one factory; the logon dialog reads
// them to name its recent-logon list and to allow a new database file, and
// the DBF dialect reads the destination's connection. They are held as the
// providers the factories are, so that this floor can use them.
class TDbConnection;
class TDBObjectProvider;

class TDBGlobalStore {
public:
    TDBGlobalStore() = delete;

    static TDBObjectProvider* SourceFactory;
    static TDBObjectProvider* DestFactory;

    // True when both are set and are different providers.
    static bool HasTwoDatabases();
    // The destination factory's connection; none without a factory.
    static TDbConnection* DestConnection();
};
