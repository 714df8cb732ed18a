// Test runner of one floor: a Qt application on the offscreen platform (a
// widget application from the window floor up), the modules of the floors
// under test set up as the entry does, the configuration folder inside a
// temporary folder, and exception reports collected instead of shown.
#include "TestSupport.h"

#include "core/UDebugHelper.h"
#include "core/UExceptionReport.h"
#include "core/ULog.h"
#if QUILLARY_TEST_FLOOR >= 2
#include "db/UDBImportSettings.h"
#include "db/UPasswordCipher.h"
#endif
#if QUILLARY_TEST_FLOOR >= 5
#include "app/UWindowMode.h"
#endif
#if QUILLARY_TEST_FLOOR >= 4
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir configHome;
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
#if QUILLARY_TEST_FLOOR >= 4
    QApplication application(argc, argv);
#else
    QCoreApplication application(argc, argv);
#endif
    TLog::Init();
    TDebugHelper::Init();
#if QUILLARY_TEST_FLOOR >= 2
    TDBImportSettings::Load();
    LoadStoredPasswordPassPhraseSetting();
#endif
#if QUILLARY_TEST_FLOOR >= 5
    SetWindowMode(QuillaryWindowMode());
#endif
    SetExceptionReportHandler([](const std::string& message) { ReportedExceptions().push_back(message); });
    const int result = RUN_ALL_TESTS();
    SetExceptionReportHandler({});
    TDebugHelper::Done();
    TLog::Done();
    return result;
}
