#include "TestSupport.h"

#include "core/UWholeFile.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Takes one of the three roads a file goes: through a hidden named file, an
// unnamed file linked through /proc, or one linked by its descriptor.
struct TRoad {
    TRoad(bool unnamedFiles, bool descriptorLinks)
    {
        TWholeFile::UnnamedFilesUnsupported = !unnamedFiles;
        TWholeFile::DescriptorLinkRefused = !descriptorLinks;
    }
    ~TRoad()
    {
        TWholeFile::UnnamedFilesUnsupported = false;
        TWholeFile::DescriptorLinkRefused = false;
    }
};

const struct {
    const char* Name;
    bool UnnamedFiles;
    bool DescriptorLinks;
} Roads[] = {{"named file", false, false}, {"linked through /proc", true, false}, {"linked by descriptor", true, true}};

TEST(WholeFile, NamesTheFileOnlyWhenWholeAndReplacesAnOlderOne)
{
    for (const auto& road : Roads) {
        SCOPED_TRACE(road.Name);
        const TRoad setRoad(road.UnnamedFiles, road.DescriptorLinks);
        TTempDir dir;
        WriteWholeFile(dir.File("old.txt"), "old");
        const TFileFolder folder(dir.Path());
        for (const char* name : {"new.txt", "old.txt"}) {
            TWholeFile file;
            ASSERT_EQ(file.Begin(folder, name), 0);
            ASSERT_EQ(file.Write("new "), 0);
            // Not under its name while it is written.
            EXPECT_EQ(ReadWholeFile(dir.File("old.txt")), "old");
            EXPECT_EQ(fs::exists(dir.File("new.txt")), std::string(name) == "old.txt");
            ASSERT_EQ(file.Write(name), 0);
            ASSERT_EQ(file.Commit(name), 0);
            EXPECT_FALSE(file.IsOpen());
            EXPECT_EQ(ReadWholeFile(dir.File(name)), std::string("new ") + name);
        }
        EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"new.txt", "old.txt"}));
    }
}

TEST(WholeFile, AFileNotCompletedLeavesTheOldFileAndNoStrayFile)
{
    // A write stopped midway (abandoned, or dropped by an exception), a
    // replacement refused by the caller, a name taken by a folder.
    enum TEnd { Abandoned, Dropped, Refused, Folder };
    for (const auto& road : Roads) {
        for (const TEnd end : {Abandoned, Dropped, Refused, Folder}) {
            SCOPED_TRACE(std::string(road.Name) + ", case " + std::to_string(end));
            const TRoad setRoad(road.UnnamedFiles, road.DescriptorLinks);
            TTempDir dir;
            WriteWholeFile(dir.File("a.bin"), "old");
            fs::create_directory(dir.File("d"));
            const TFileFolder folder(dir.Path());
            const std::string name = end == Folder ? "d" : "a.bin";
            {
                TWholeFile file;
                ASSERT_EQ(file.Begin(folder, name), 0);
                ASSERT_EQ(file.Write("half of it"), 0);
                if (end == Abandoned)
                    file.Abandon();
                if (end == Refused) {
                    const auto refuse = [&](const std::string& path) {
                        EXPECT_EQ(path, dir.File(name));
                        return -7;
                    };
                    EXPECT_EQ(file.Commit(name, refuse), -7);
                }
                if (end == Folder) {
                    EXPECT_EQ(file.Commit(name), EISDIR);
                }
                EXPECT_FALSE(end != Dropped && file.IsOpen());
            }
            EXPECT_EQ(ReadWholeFile(dir.File("a.bin")), "old");
            EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"a.bin", "d"}));
        }
    }
}

TEST(WholeFile, FailuresAreAnswered)
{
    TTempDir dir;
    // A folder that is not there fails the file, and a file not begun
    // writes nothing.
    const TFileFolder missing(dir.File("missing"));
    EXPECT_EQ(missing.GetOpenError(), ENOENT);
    TWholeFile file;
    EXPECT_EQ(file.Begin(missing, "a"), ENOENT);
    EXPECT_EQ(file.Write("x"), EBADF);
    EXPECT_EQ(file.Commit("a"), EBADF);
    // The mode asked for, less the umask; a moved file is one file.
    const TFileFolder folder(dir.Path());
    ASSERT_EQ(file.Begin(folder, "private", 0600), 0);
    TWholeFile moved(std::move(file));
    EXPECT_FALSE(file.IsOpen());
    moved.SetSyncOnCommit(true);
    ASSERT_EQ(moved.Commit("private"), 0);
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("private").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"private"}));
}

}  // namespace
