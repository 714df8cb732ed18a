/*
 * Tests the application object's life: getters that throw when no object exists, and one object
 * seen through every accessor from its creation until Run ends. They also cover a second
 * construction being refused, the program name taken from a path, how an escaped exception is
 * handled, and the real executable run with an argument and no display. The command line set
 * through TApp::SetCommandLine is global state shared by these tests.
 */
#include "TestSupport.h"

#include "core/UApp.h"
#include "core/UAppUtils.h"
#include "app/UDataApp.h"
#include "core/UDebugHelper.h"
#include "core/UExceptions.h"
#include "app/window/UGuiApplication.h"
#include "app/UQuillary.h"
#include "app/USqliteQuillary.h"
#include "core/UTextConv.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {
// Returns the message of the std::exception that call throws, or an empty string when call returns
// normally; other exception types pass through.
std::string MessageOf(void (*call)())
{
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}
}

TEST(AppObject, GettersWithoutObjectRaiseTheirMessages)
{
    // No object exists here, so each getter throws with its own class's message.
    EXPECT_EQ(MessageOf([] { TApp::GetApp(); }), "TApp not create.");
    EXPECT_EQ(MessageOf([] { TDataApp::Instance(); }), "TDataApp not create.");
    EXPECT_EQ(MessageOf([] { TQuillary::Instance(); }), "TQuillary not create.");
    EXPECT_FALSE(TApp::IsGuiMode());
}

TEST(AppObject, OneObjectFromCreationToEndOfRun)
{
    const char* argv[] = {"/opt/x/SqliteQuillary", "bogus-argument"};
    // argv[1] makes HasParameters true, and later it makes Run choose command-line mode.
    TApp::SetCommandLine(2, argv);
    TApp* app = TSqliteQuillary::GetApp();
    EXPECT_EQ(TSqliteQuillary::GetApp(), app);
    EXPECT_EQ(TApp::GetApp(), app);
    EXPECT_EQ(TQuillary::Instance(), app);
    EXPECT_EQ(TDataApp::Instance(), app);
    // The name is argv[0] without its folder.
    EXPECT_EQ(app->GetAppName(), "SqliteQuillary");
    EXPECT_TRUE(app->HasParameters());
    EXPECT_EQ(app->GetSystemInfo(), GetOSName());
    EXPECT_EQ(TQuillary::Instance()->GetSourceLogonOption(), TQuillary::Instance()->GetTargetLogonOption());

    TDebugHelper::ClearLog();
    // A value other than the default is set before Run, so the check after Run shows that Run set
    // it to 1000.
    TDataApp::ProgressStepCap = 5;
    // Command-line mode (any argument selects it); without a logon nothing
    // succeeded, so the exit code is 1.
    EXPECT_EQ(app->Run(), 1);
    EXPECT_EQ(TDataApp::ProgressStepCap, 1000);
    EXPECT_NE(TDebugHelper::GetLog().find("[debug]\tStart SqliteQuillary"), std::string::npos);
    EXPECT_FALSE(TApp::IsGuiMode());
    // After Run no object is registered, so the getter throws again.
    EXPECT_EQ(MessageOf([] { TQuillary::Instance(); }), "TQuillary not create.");
    // Resets the global command line so later code sees no arguments.
    TApp::SetCommandLine(0, nullptr);
}

TEST(AppObject, SecondConstructionIsASilentAbort)
{
    const char* argv[] = {"SqliteQuillary"};
    TApp::SetCommandLine(1, argv);
    // A derived type, so a second object can be built while the first exists.
    struct TSecond : TSqliteQuillary {};
    TApp* first = TSqliteQuillary::GetApp();
    // The second construction throws EAbort and leaves the first object registered.
    EXPECT_THROW(TSecond second, EAbort);
    EXPECT_EQ(TApp::GetApp(), first);
    delete first;
    // Deleting the object unregisters it, and the getter then throws std::runtime_error.
    EXPECT_THROW(TApp::GetApp(), std::runtime_error);
}

TEST(AppObject, AppNameRemovesFirstCaseSensitiveExe)
{
    // One lower-case ".exe" is removed: "a.exe.exe" keeps one copy, "APP.EXE" keeps its upper-case
    // suffix, and an empty path gives an empty name.
    const struct {
        const char* Path;
        const char* Name;
    } cases[] = {
        {"/usr/bin/SqliteQuillary", "SqliteQuillary"},
        {"SqliteQuillary.exe", "SqliteQuillary"},
        {"/x/a.exe.exe", "a.exe"},
        {"/x/APP.EXE", "APP.EXE"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TApp::ExtractAppName(c.Path), c.Name) << c.Path;
}

TEST(AppObject, EscapedExceptionIsLoggedReportedAndCleared)
{
    const char* argv[] = {"SqliteQuillary"};
    TApp::SetCommandLine(1, argv);
    struct TWindowApp : TSqliteQuillary {
        // GuiMode is set to true, as a window application would have it, before the exceptions are
        // handled.
        TWindowApp() { GuiMode = true; }
    };
    TWindowApp* app = new TWindowApp();
    TDebugHelper::ClearLog();
    ReportedExceptions().clear();
    try {
        throw std::runtime_error("handler failed");
    } catch (...) {
        // Called inside the catch block, where the current exception is the one just thrown.
        TGuiApplication::HandleCurrentException();
    }
    try {
        throw EAbort();
    } catch (...) {
        TGuiApplication::HandleCurrentException();  // quiet
    }
    EXPECT_NE(TDebugHelper::GetLog().find("[error]\thandler failed"), std::string::npos);
    // Exactly one report, from the runtime_error; the EAbort made none.
    ASSERT_EQ(ReportedExceptions().size(), 1u);
    EXPECT_EQ(ReportedExceptions()[0], "handler failed");
    ReportedExceptions().clear();
    delete app;
}

// The real program with an argument runs without any display and ends.
TEST(Program, AnyArgumentRunsWithoutDisplay)
{
    TTempDir dir;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The display variables are removed so no window system can be reached; the program must still
    // end normally.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The config folder is redirected into the temporary folder, so the run leaves the user's
    // settings alone and the test can see the folder it creates.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), ToQ(dir.Path() + "config"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(QUILLARY_EXE), {QStringLiteral("something-unknown")});
    // A 30-second bound: a program that waited for a display fails here instead of hanging.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_TRUE(QFileInfo(ToQ(dir.Path() + "config/SqliteQuillary")).isDir());
}
