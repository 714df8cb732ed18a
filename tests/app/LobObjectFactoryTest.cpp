/*
 * Checks that the LOB import and export engines made by the application's TLobObjectFactory run on
 * the same connection and dictionary as its TDBObjectFactory, and that each CreateImporter call
 * yields a new object.
 */
#include "app/UDBObjectFactory.h"
#include "app/ULobObjectFactory.h"
#include "app/UQuillary.h"
#include "app/USqliteQuillary.h"
#include "transfer/ULobExporter.h"
#include "transfer/ULobImporter.h"

#include <gtest/gtest.h>

TEST(LobObjectFactory, EnginesRunOnTheProgramsConnectionAndDictionary)
{
    const char* argv[] = {"SqliteQuillary"};
    TApp::SetCommandLine(1, argv);
    TSqliteQuillary::GetApp();
    TQuillary* app = TQuillary::Instance();
    TDBObjectFactory* db = app->GetDBObjectFactory();
    ASSERT_NE(app->GetLobObjectFactory(), nullptr);

    const auto importer = app->GetLobObjectFactory()->CreateImporter();
    const auto exporter = app->GetLobObjectFactory()->CreateExporter();
    EXPECT_EQ(importer->GetConnection(), db->GetConnection());
    EXPECT_EQ(importer->GetDictionary(), db->GetDictionary());
    EXPECT_EQ(exporter->GetConnection(), db->GetConnection());
    EXPECT_EQ(exporter->GetDictionary(), db->GetDictionary());
    EXPECT_NE(importer.get(), app->GetLobObjectFactory()->CreateImporter().get());
    // The application is deleted and the command line is cleared, so later tests start without an
    // application.
    delete app;
    TApp::SetCommandLine(0, nullptr);
}
