#pragma once
// Shared helpers of the test suite.
#include <QTemporaryDir>

#include <string>
#include <vector>

// Messages that reached the exception report during the tests (no dialog
// opens while the tests run).
std::vector<std::string>& ReportedExceptions();

// A temporary folder removed at the end of the test.
class TTempDir {
public:
    TTempDir();
    // The folder with a trailing "/".
    std::string Path() const;
    std::string File(const std::string& name) const { return Path() + name; }

private:
    QTemporaryDir Dir;
};

std::string ReadWholeFile(const std::string& fileName);
void WriteWholeFile(const std::string& fileName, const std::string& content);
