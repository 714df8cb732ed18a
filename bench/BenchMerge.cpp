// Merges every large object of TABLE.COLUMN of the database DB into OUTPUT
// with the program's merger, the way the merge dialog runs it. Exit code 0
// when the job ran without a failed row.
#include "app/UModules.h"
#include "db/USqliteDBDictionary.h"
#include "platform/sqlite/UDbConnection.h"
#include "transfer/ULobMerger.h"

#include <QCoreApplication>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s DB TABLE COLUMN OUTPUT\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    InitProgramModules();
    int exitCode = 1;
    try {
        TDbConnection connection;
        connection.SetProviderName("SQLite");
        connection.SetDatabase(argv[1]);
        connection.Connect();
        TSqliteDBDictionary dictionary;
        dictionary.SetConnection(&connection);
        TLobMerger merger;
        merger.SetConnection(&connection);
        merger.SetDictionary(&dictionary);
        merger.SetTable(argv[2]);
        merger.SetLobField(argv[3]);
        merger.SetFileName(argv[4]);
        merger.Execute();
        exitCode = merger.GetStatus().Failed == 0 ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    DoneProgramModules();
    return exitCode;
}
