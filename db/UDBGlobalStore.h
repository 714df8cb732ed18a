#pragma once
// The source and destination database object providers, at class level. The
// application object sets both to its one factory; the logon dialog reads
// them to name its recent-logon list and to allow a new database file.
class TDBObjectProvider;

class TDBGlobalStore {
public:
    TDBGlobalStore() = delete;

    static TDBObjectProvider* SourceFactory;
    static TDBObjectProvider* DestFactory;

    // True when both are set and are different providers.
    static bool HasTwoDatabases();
};
