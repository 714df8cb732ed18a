/*
 * Checks TMRUListFileStore, a most-recent-first list of strings kept in a text file. The
 * constructor loads any existing file, accepting LF, CR LF or no final break. Add puts the entry
 * at index 0, drops the oldest entries beyond the limit counted separately for each extension, and
 * rewrites the file with CR LF after every entry. Delete rewrites the file the same way. Contains
 * ignores letter case. Bad input and failed writes throw and leave the list unchanged.
 */
#include "TestSupport.h"

#include "core/UMRUListFileStore.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {
// Copies the entries by index, from 0 (newest) to Count() - 1.
TStringList Entries(const TMRUListFileStore& store)
{
    TStringList list;
    for (int i = 0; i < store.Count(); ++i)
        list.push_back(store.GetItem(i));
    return list;
}
}

TEST(MRUListFileStore, MissingFileThenAddsNewestFirst)
{
    TTempDir dir;
    const std::string name = dir.File("saved_tasks.txt");
    TMRUListFileStore store(name, 5);
    EXPECT_EQ(store.Count(), 0);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(name)));  // nothing written before the first change

    store.Add("/jobs/a.ilt");
    store.Add("/jobs/b.elt");
    EXPECT_EQ(Entries(store), (TStringList{"/jobs/b.elt", "/jobs/a.ilt"}));
    EXPECT_EQ(ReadWholeFile(name), "/jobs/b.elt\r\n/jobs/a.ilt\r\n");

    store.Add("/jobs/a.ilt");  // a second copy at the top: callers ask Contains first
    EXPECT_EQ(Entries(store), (TStringList{"/jobs/a.ilt", "/jobs/b.elt", "/jobs/a.ilt"}));

    // A second store opened on the same file reads back the same entries in the same order,
    // duplicate included.
    const TMRUListFileStore reread(name, 5);
    EXPECT_EQ(Entries(reread), Entries(store));
}

TEST(MRUListFileStore, LimitCountsEachExtensionApart)
{
    TTempDir dir;
    const std::string name = dir.File("saved_tasks.txt");
    std::string content;
    // The file starts with five ".ilt" and five ".elt" entries, newest first. Each extension is
    // exactly at the limit of 5.
    for (int i = 5; i >= 1; --i)
        content += "/t/i" + std::to_string(i) + ".ilt\r\n/t/e" + std::to_string(i) + ".elt\r\n";
    WriteWholeFile(name, content);

    TMRUListFileStore store(name, 5);
    ASSERT_EQ(store.Count(), 10);
    // Adding a sixth ".ilt" drops only the oldest ".ilt", so Count stays at 10.
    store.Add("/t/i6.ilt");
    EXPECT_EQ(store.Count(), 10);
    EXPECT_EQ(store.GetItem(0), "/t/i6.ilt");
    EXPECT_FALSE(store.Contains("/t/i1.ilt"));  // the oldest ".ilt" went
    EXPECT_TRUE(store.Contains("/t/e1.elt"));   // no ".elt" went
    EXPECT_EQ(ReadWholeFile(name).substr(0, 11), "/t/i6.ilt\r\n");

    // ".ILT" is an extension of its own; so are names without one.
    store.Add("/t/UPPER.ILT");
    store.Add("/t/.hidden");
    store.Add("/t/plain");
    // Each of the three new entries is the only one in its group, so nothing is dropped: 10 + 3 =
    // 13.
    EXPECT_EQ(store.Count(), 13);
    EXPECT_TRUE(store.Contains("/t/i2.ilt"));

    TMRUListFileStore one(dir.File("one.txt"), 1);
    one.Add("x.db");
    one.Add("y.db");
    // With a limit of 1, each add to ".db" pushes out the previous entry.
    EXPECT_EQ(Entries(one), (TStringList{"y.db"}));
}

TEST(MRUListFileStore, ContainsIgnoresLetterCase)
{
    TTempDir dir;
    TMRUListFileStore store(dir.File("list.txt"), 20);
    store.Add("/Jobs/Ärger.ilt");
    // Case folding covers non-ASCII letters (Ä against ä), but ä does not match a plain a.
    EXPECT_TRUE(store.Contains("/jobs/ärger.ILT"));
    EXPECT_FALSE(store.Contains("/jobs/arger.ilt"));
    EXPECT_FALSE(store.Contains(""));
}

TEST(MRUListFileStore, DeleteAndBadInput)
{
    TTempDir dir;
    const std::string name = dir.File("recent_Sqlite_list.txt");
    // Mixed line endings and a missing final break are all read as three entries.
    WriteWholeFile(name, "c|x\nb|y\r\na|z");
    TMRUListFileStore store(name, 20);
    ASSERT_EQ(Entries(store), (TStringList{"c|x", "b|y", "a|z"}));
    store.Delete(1);
    EXPECT_EQ(ReadWholeFile(name), "c|x\r\na|z\r\n");
    // After the delete, Count is 2, so index 2 is out of range.
    EXPECT_THROW(store.Delete(2), std::out_of_range);
    EXPECT_THROW(store.GetItem(-1), std::out_of_range);

    for (const char* bad : {"two\nlines", "two\rlines", "end\r\n"})
        EXPECT_THROW(store.Add(bad), std::invalid_argument) << bad;
    EXPECT_EQ(store.Count(), 2);
    EXPECT_EQ(ReadWholeFile(name), "c|x\r\na|z\r\n");

    // The store creates no folders; a failed write leaves the list as it was.
    TMRUListFileStore lost(dir.File("gone/list.txt"), 5);
    EXPECT_THROW(lost.Add("x.ilt"), std::runtime_error);
    EXPECT_EQ(lost.Count(), 0);
}
