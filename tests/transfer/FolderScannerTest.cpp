#include "DbTestSupport.h"

#include "transfer/UFolderScanner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {
class FolderScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"in", "in/sub", "in/sub/deeper", "in/a_sub", "in/.git", "other"})
            ASSERT_EQ(mkdir(Dir.File(folder).c_str(), 0700), 0);
        for (const char* file : {"in/b.pdf", "in/a.PDF", "in/x.pdfx", "in/.hidden.pdf", "in/._DS_Store.pdf",
                                 "in/.DS_Store", "in/noext", "in/report.v2.pdf", "in/sub/s.pdf",
                                 "in/sub/deeper/d.pdf", "in/a_sub/h.pdf", "in/.git/g.pdf", "other/o.pdf",
                                 "other/n.txt"})
            WriteWholeFile(Dir.File(file), "x");
        ASSERT_EQ(symlink("..", Dir.File("in/sub/up").c_str()), 0);
        ASSERT_EQ(symlink(Dir.File("other").c_str(), Dir.File("in/linked").c_str()), 0);
        ASSERT_EQ(symlink(Dir.File("other/o.pdf").c_str(), Dir.File("in/link.pdf").c_str()), 0);
        ASSERT_EQ(symlink(Dir.File("nowhere.pdf").c_str(), Dir.File("in/broken.pdf").c_str()), 0);
        ASSERT_EQ(mkfifo(Dir.File("in/pipe.pdf").c_str(), 0600), 0);
    }

    TStringList Scan(const std::string& mask, bool subFolders, const std::string& folder = "in")
    {
        TFolderScanner scanner;
        scanner.SetFolder(Dir.File(folder));
        scanner.SetMask(mask);
        scanner.SetIncludeSubFolders(subFolders);
        scanner.Scan();
        EXPECT_EQ(scanner.GetCount(), static_cast<int>(scanner.GetFiles().size()));
        TStringList relative;
        for (const std::string& file : scanner.GetFiles())
            relative.push_back(file.substr(Dir.Path().size()));
        return relative;
    }

    TTempDir Dir;
};
}

TEST_F(FolderScannerTest, FilesBeforeSubFoldersSortedByName)
{
    EXPECT_EQ(Scan("*.pdf", true), (TStringList{"in/.hidden.pdf", "in/b.pdf", "in/link.pdf", "in/report.v2.pdf",
                                                "in/a_sub/h.pdf", "in/linked/o.pdf", "in/sub/s.pdf",
                                                "in/sub/deeper/d.pdf"}));
    EXPECT_EQ(Scan("*.pdf", false), (TStringList{"in/.hidden.pdf", "in/b.pdf", "in/link.pdf", "in/report.v2.pdf"}));
    EXPECT_EQ(Scan("*.PDF", false), TStringList{"in/a.PDF"});
    EXPECT_EQ(Scan("*.*", false), (TStringList{"in/.hidden.pdf", "in/a.PDF", "in/b.pdf", "in/link.pdf", "in/noext",
                                               "in/report.v2.pdf", "in/x.pdfx"}));
    EXPECT_EQ(Scan("*.v2.pdf", false), TStringList{"in/report.v2.pdf"});
    EXPECT_EQ(Scan("*.txt", true), TStringList{"in/linked/n.txt"});
}

TEST_F(FolderScannerTest, TrailingSlashAndClear)
{
    TFolderScanner scanner;
    scanner.SetFolder(Dir.File("in/sub/"));
    EXPECT_EQ(scanner.GetFolder(), Dir.File("in/sub/"));
    scanner.SetMask("*.pdf");
    scanner.Scan();
    EXPECT_EQ(scanner.GetFiles(), TStringList{Dir.File("in/sub/s.pdf")});
    scanner.Scan();
    EXPECT_EQ(scanner.GetCount(), 2);
    scanner.Clear();
    EXPECT_EQ(scanner.GetCount(), 0);
    EXPECT_TRUE(scanner.GetFiles().empty());
}

TEST_F(FolderScannerTest, AFolderThatCannotBeReadRaises)
{
    TFolderScanner scanner;
    scanner.SetFolder(Dir.File("missing"));
    EXPECT_EQ(ErrorOf([&] { scanner.Scan(); }),
              "Cannot read the folder \"" + Dir.File("missing/") + "\": No such file or directory");
    scanner.SetFolder(Dir.File("in/b.pdf"));
    EXPECT_NE(ErrorOf([&] { scanner.Scan(); }).find("Not a directory"), std::string::npos);
    if (geteuid() != 0) {
        ASSERT_EQ(chmod(Dir.File("in/sub").c_str(), 0), 0);
        scanner.SetFolder(Dir.File("in"));
        scanner.SetIncludeSubFolders(true);
        EXPECT_NE(ErrorOf([&] { scanner.Scan(); }).find("in/sub/\": Permission denied"), std::string::npos);
        chmod(Dir.File("in/sub").c_str(), 0700);
    }
}
