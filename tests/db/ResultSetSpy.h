#pragma once
// What a result set told its view, for the tests.
#include "db/USqlResultSet.h"

struct TResultSetSpy : TResultSetObserver {
    void OnEndInsertRows() override { ++Inserts; }
    void OnRecordCountKnown() override { CountKnown = true; }
    void OnFetchFailed(const QString& message) override { Failed = message; }
    void OnResultOutdated(const QString& message) override { Outdated = message; }

    int Inserts = 0;
    bool CountKnown = false;
    QString Failed;
    QString Outdated;
};
