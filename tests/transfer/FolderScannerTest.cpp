/*
 * Tests TFolderScanner on a temporary tree that SetUp builds. The tree holds hidden files, a
 * ".git" folder, links to folders and files, a broken link and a named pipe. A scan takes a
 * folder, a mask and a sub-folder flag, and fills a list of full paths; later scans add to it
 * until Clear. The tests check which entries are kept and in what order, and that unreadable
 * folders raise. They also check that folder links are listed instead of followed and that a stop
 * check ends a scan.
 */
#include "DbTestSupport.h"

#include "transfer/UFolderScanner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {
class FolderScannerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ASSERT_EQ inside the loop ends SetUp at the first mkdir that fails.
        for (const char* folder : {"in", "in/sub", "in/sub/deeper", "in/a_sub", "in/.git", "other"})
            ASSERT_EQ(mkdir(Dir.File(folder).c_str(), 0700), 0);
        for (const char* file : {"in/b.pdf", "in/a.PDF", "in/x.pdfx", "in/.hidden.pdf", "in/._DS_Store.pdf",
                                 "in/.DS_Store", "in/noext", "in/report.v2.pdf", "in/sub/s.pdf",
                                 "in/sub/deeper/d.pdf", "in/a_sub/h.pdf", "in/.git/g.pdf", "other/o.pdf",
                                 "other/n.txt"})
            WriteWholeFile(Dir.File(file), "x");
        // in/sub/up points back to in, so following it would walk the same tree again and again.
        ASSERT_EQ(symlink("..", Dir.File("in/sub/up").c_str()), 0);
        ASSERT_EQ(symlink(Dir.File("other").c_str(), Dir.File("in/linked").c_str()), 0);
        ASSERT_EQ(symlink(Dir.File("other/o.pdf").c_str(), Dir.File("in/link.pdf").c_str()), 0);
        ASSERT_EQ(symlink(Dir.File("nowhere.pdf").c_str(), Dir.File("in/broken.pdf").c_str()), 0);
        // Neither this pipe nor broken.pdf appears in any expected list below.
        ASSERT_EQ(mkfifo(Dir.File("in/pipe.pdf").c_str(), 0600), 0);
    }

    // Returns the paths with the temporary folder's prefix removed, so "<dir>/in/b.pdf" becomes
    // "in/b.pdf". It also checks that GetCount agrees with the list.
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
    // Within a folder the files come first in byte order, so ".hidden.pdf" precedes "b.pdf".
    // Sub-folders follow in name order, each finished before the next. Files named
    // "._DS_Store.pdf" and ".DS_Store", the ".git" folder, the broken link, the pipe and the
    // folder links are absent. link.pdf, a link to a file, is kept.
    EXPECT_EQ(Scan("*.pdf", true), (TStringList{"in/.hidden.pdf", "in/b.pdf", "in/link.pdf", "in/report.v2.pdf",
                                                "in/a_sub/h.pdf", "in/sub/s.pdf", "in/sub/deeper/d.pdf"}));
    EXPECT_EQ(Scan("*.pdf", false), (TStringList{"in/.hidden.pdf", "in/b.pdf", "in/link.pdf", "in/report.v2.pdf"}));
    // Masks are compared with case: "*.pdf" skipped a.PDF, and "*.PDF" finds only it.
    EXPECT_EQ(Scan("*.PDF", false), TStringList{"in/a.PDF"});
    // "*.*" also lists "noext", which has no dot.
    EXPECT_EQ(Scan("*.*", false), (TStringList{"in/.hidden.pdf", "in/a.PDF", "in/b.pdf", "in/link.pdf", "in/noext",
                                               "in/report.v2.pdf", "in/x.pdfx"}));
    EXPECT_EQ(Scan("*.v2.pdf", false), TStringList{"in/report.v2.pdf"});
    EXPECT_EQ(Scan("*.txt", true), TStringList{});
    // The folder searched may itself be a link.
    EXPECT_EQ(Scan("*.txt", true, "in/linked"), TStringList{"in/linked/n.txt"});
}

TEST_F(FolderScannerTest, TrailingSlashAndClear)
{
    TFolderScanner scanner;
    scanner.SetFolder(Dir.File("in/sub/"));
    // GetFolder keeps the trailing slash as given, while the path found below has no doubled
    // slash.
    EXPECT_EQ(scanner.GetFolder(), Dir.File("in/sub/"));
    scanner.SetMask("*.pdf");
    scanner.Scan();
    EXPECT_EQ(scanner.GetFiles(), TStringList{Dir.File("in/sub/s.pdf")});
    scanner.Scan();
    // A second Scan without Clear appends, so the one file is counted twice.
    EXPECT_EQ(scanner.GetCount(), 2);
    scanner.Clear();
    EXPECT_EQ(scanner.GetCount(), 0);
    EXPECT_TRUE(scanner.GetFiles().empty());
}

TEST_F(FolderScannerTest, AFolderThatCannotBeReadRaises)
{
    TFolderScanner scanner;
    scanner.SetFolder(Dir.File("missing"));
    // For a missing folder the message names it with a slash appended, followed by the system's
    // error text.
    EXPECT_EQ(ErrorOf([&] { scanner.Scan(); }),
              "Cannot read the folder \"" + Dir.File("missing/") + "\": No such file or directory");
    scanner.SetFolder(Dir.File("in/b.pdf"));
    EXPECT_NE(ErrorOf([&] { scanner.Scan(); }).find("Not a directory"), std::string::npos);
    // Root ignores permission bits, so the unreadable-folder case runs only for other users.
    if (geteuid() != 0) {
        // A sub-folder that cannot be read makes the scan raise instead of being passed over.
        ASSERT_EQ(chmod(Dir.File("in/sub").c_str(), 0), 0);
        scanner.SetFolder(Dir.File("in"));
        scanner.SetIncludeSubFolders(true);
        EXPECT_NE(ErrorOf([&] { scanner.Scan(); }).find("in/sub/\": Permission denied"), std::string::npos);
        // The mode is restored so the temporary folder can be removed.
        chmod(Dir.File("in/sub").c_str(), 0700);
    }
}

// A link to a folder is not followed, wherever it leads (the whole machine,
// back up the tree, a folder outside): it is listed once instead. A link to a
// file is read.
TEST_F(FolderScannerTest, LinksToFoldersAreListedNotFollowed)
{
    struct TCase {
        const char* Name;
        std::string Target;
    };
    // "file.pdf" is the one link to a file; it is listed among the files and not as a skipped
    // link.
    const TCase cases[] = {
        {"everything", "/"},
        {"proc", "/proc"},
        {"loop", "."},
        {"parent", ".."},
        {"outside", Dir.File("other")},
        {"file.pdf", Dir.File("other/o.pdf")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // "t" is made and removed for each case, so each scan sees only own.pdf and one link.
        ASSERT_EQ(mkdir(Dir.File("t").c_str(), 0700), 0);
        WriteWholeFile(Dir.File("t/own.pdf"), "x");
        ASSERT_EQ(symlink(c.Target.c_str(), Dir.File(std::string("t/") + c.Name).c_str()), 0);
        TFolderScanner scanner;
        scanner.SetFolder(Dir.File("t"));
        scanner.SetMask("*.*");
        scanner.SetIncludeSubFolders(true);
        scanner.Scan();
        const bool toFile = std::string(c.Name) == "file.pdf";
        EXPECT_EQ(scanner.GetFiles(), toFile ? (TStringList{Dir.File("t/file.pdf"), Dir.File("t/own.pdf")})
                                             : TStringList{Dir.File("t/own.pdf")});
        EXPECT_EQ(scanner.GetSkippedLinks(),
                  toFile ? TStringList{} : TStringList{Dir.File(std::string("t/") + c.Name)});
        // A folder link goes only to the skipped links, never to the skipped folders.
        EXPECT_TRUE(scanner.GetSkippedFolders().empty());
        // Without sub-folders a folder link is neither searched nor listed.
        scanner.Clear();
        scanner.SetIncludeSubFolders(false);
        scanner.Scan();
        EXPECT_TRUE(scanner.GetSkippedLinks().empty());
        std::filesystem::remove_all(Dir.File("t"));
    }
}

TEST_F(FolderScannerTest, TheStopCheckEndsTheScan)
{
    // The 50 empty folders make the tree large enough that the scan is still running when the
    // check first returns true.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(mkdir(Dir.File("in/sub/f" + std::to_string(i)).c_str(), 0700), 0);
    TFolderScanner scanner;
    scanner.SetFolder(Dir.File("in"));
    scanner.SetIncludeSubFolders(true);
    int asked = 0;
    scanner.SetStopCheck([&] { return ++asked >= 20; });
    scanner.Scan();
    EXPECT_TRUE(scanner.IsStopped());
    // The check returned true on its 20th call and was not asked again.
    EXPECT_EQ(asked, 20);
    // A new scan starts again.
    asked = -1000;
    // Starting from -1000, the counter cannot reach 20 during this scan.
    scanner.Clear();
    scanner.Scan();
    EXPECT_FALSE(scanner.IsStopped());
    // With no mask set, 10 is the seven top-level files that "*.*" listed above plus h.pdf, s.pdf
    // and d.pdf; the 50 empty folders add nothing.
    EXPECT_EQ(scanner.GetCount(), 10);
}
