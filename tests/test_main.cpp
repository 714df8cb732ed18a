// Test runner: a widget application on the offscreen platform, the program's
// modules set up as the entry does, the configuration folder inside a
// temporary folder, and exception reports collected instead of shown.
#include "TestSupport.h"

#include "core/UExceptionReportDlg.h"
#include "core/UModules.h"
#include "core/UTextConv.h"

#include <QApplication>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

std::vector<std::string>& ReportedExceptions()
{
    static std::vector<std::string> reports;
    return reports;
}

TTempDir::TTempDir()
{
    if (!Dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

std::string TTempDir::Path() const
{
    return FromQ(Dir.path()) + "/";
}

std::string ReadWholeFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteWholeFile(const std::string& fileName, const std::string& content)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir configHome;
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    QApplication application(argc, argv);
    InitProgramModules();
    SetExceptionReportHandler([](const std::string& message) { ReportedExceptions().push_back(message); });
    const int result = RUN_ALL_TESTS();
    SetExceptionReportHandler({});
    DoneProgramModules();
    return result;
}
