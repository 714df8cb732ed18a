/*
 * Checks CheckTaskFile and TaskFileSection. Each case writes bytes to one temporary task file and
 * runs the check for the Import section. ErrorOf captures the thrown message, which is compared
 * with the file's quoted name followed by the problem; a file that passes gives an empty message.
 * The section a file needs comes from its extension alone.
 */
#include "DbTestSupport.h"
#include "TestSupport.h"

#include "transfer/UTaskFileCheck.h"

#include <gtest/gtest.h>

#include <string>

// Each kind of task file that cannot serve gives a message naming the file
// and the problem.
TEST(TaskFileCheck, UnusableTaskFilesSayWhy)
{
    TTempDir dir;
    const std::string file = dir.File("job.ilt");
    // Every expected message starts with this prefix, so a case lists only its problem: "is
    // empty." gives The task file "<path>" is empty.
    const std::string named = "The task file \"" + file + "\" ";
    // A row pairs the exact file content with the problem it must report; std::string with an
    // explicit length keeps embedded NUL bytes.
    const struct {
        std::string Bytes;
        std::string Problem;  // empty: the file is taken
    } cases[] = {
        {"", "is empty."},
        {" \r\n\t\n", "is empty."},
        {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10), "is not a text file: it holds binary data."},
        {std::string("[Import]\nTable=docs\0\0", 21), "is not a text file: it holds binary data."},
        {std::string("\xff\xfe[\0I\0m\0p\0o\0r\0t\0]\0", 18), "is UTF-16 text; task files are read as UTF-8: save it as UTF-8."},
        {std::string("\xfe\xff\0[\0I", 6), "is UTF-16 text; task files are read as UTF-8: save it as UTF-8."},
        {std::string("\xff\xfe\0\0[\0\0\0", 8), "is UTF-32 text; task files are read as UTF-8: save it as UTF-8."},
        {"[Export]\nTable=docs\n", "has no [Import] section."},
        {"Table=docs\n", "has no [Import] section."},
        {"[import]\nTable=docs\n", ""},
        {"\xef\xbb\xbf[Import]\r\nTable=d\xc3\xa9j\xc3\xa0\r\n", ""},
        {"; a comment\n[SourceDB]\nDatabase=/x.db\n[Import]\n", ""},
    };
    for (const auto& c : cases) {
        // Each pass writes the same path before checking it, so a case sees only its own bytes.
        WriteWholeFile(file, c.Bytes);
        // An empty problem expects no message at all, not the prefix alone; streaming the problem
        // names the failing row in the report.
        EXPECT_EQ(ErrorOf([&] { CheckTaskFile(file, "Import"); }), c.Problem.empty() ? "" : named + c.Problem)
            << c.Problem;
    }
    // A missing file adds the system's error text after "cannot be read:".
    EXPECT_EQ(ErrorOf([&] { CheckTaskFile(dir.File("none.ilt"), "Import"); }),
              "The task file \"" + dir.File("none.ilt") + "\" cannot be read: No such file or directory.");
    // A directory path exists but is refused as not a regular file.
    EXPECT_EQ(ErrorOf([&] { CheckTaskFile(dir.Path(), "Import"); }),
              "The task file \"" + dir.Path() + "\" is not a regular file.");
}

TEST(TaskFileCheck, SectionByExtension)
{
    // Only the lowercase extensions .ilt and .elt name a section; "job.ILT" gives "", and a dot in
    // a directory name such as "/a.ilt/job" does not count.
    EXPECT_EQ(TaskFileSection("/a/job.ilt"), "Import");
    EXPECT_EQ(TaskFileSection("job.elt"), "Export");
    EXPECT_EQ(TaskFileSection("job.ILT"), "");
    EXPECT_EQ(TaskFileSection("/a.ilt/job"), "");
}
