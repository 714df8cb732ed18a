/*
 * Exercises the file-name, text-loading, writing and folder helpers against real files in a
 * temporary folder, along with byte-order-mark detection. The loading and detection cases rewrite
 * one reused file, so each case sees only its own bytes. The loader strips a leading mark, decodes
 * text marked as UTF-16 into UTF-8, and turns every kind of line break into CR LF. The writing
 * checks show that a failed write throws std::runtime_error and leaves an older file as it was.
 */
#include "TestSupport.h"

#include "core/UTextEncodingDetect.h"
#include "core/UTextFileUtils.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Returns false both for plain files and for missing paths, so the checks can tell a created
// folder from either.
bool IsDir(const std::string& path)
{
    return QFileInfo(QString::fromStdString(path)).isDir();
}
}

TEST(TextFileUtils, ExtractFileNameWithoutExtAndExt)
{
    // The extension starts at the last dot of the final path part and keeps that dot, and a name
    // whose only dot is its first byte has none. The name without extension removes the first
    // occurrence of that extension, case-sensitively, so "a.gz.b.gz" becomes "a.b.gz".
    const struct {
        const char* FileName;
        const char* Ext;
        const char* Name;
    } cases[] = {
        {"/in/report.txt", ".txt", "report"},
        {"/x/archive.tar.gz", ".gz", "archive.tar"},
        {"notes", "", "notes"},
        {".profile", "", ".profile"},  // only dot first: no extension
        {"/home/u/.profile", "", ".profile"},
        {"a.gz.b.gz", ".gz", "a.b.gz"},  // removed where it first occurs
        {"A.TXT", ".TXT", "A"},
        {"a.TXT.txt", ".txt", "a.TXT"},  // case-sensitive search
        {"dir.d/file", "", "file"},     // dots of folders do not count
        {"name.", ".", "name"},
        {"..x", ".x", "."},
        {"/tmp/", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractFileExt(c.FileName), c.Ext) << c.FileName;
        EXPECT_EQ(ExtractFileNameWithoutExt(c.FileName), c.Name) << c.FileName;
    }
}

TEST(TextFileUtils, StripLeadingDot)
{
    // Only one leading dot is removed, so "..x" keeps its second dot.
    const struct {
        const char* Text;
        const char* Expected;
    } cases[] = {{".txt", "txt"}, {"txt", "txt"}, {".", ""}, {"", ""}, {"..x", ".x"}};
    for (const auto& c : cases)
        EXPECT_EQ(StripLeadingDot(c.Text), c.Expected) << c.Text;
}

TEST(TextFileUtils, LoadTextFileDecodesAndEndsEveryLineWithCrLf)
{
    TTempDir dir;
    // Afterwards every line ends in CR LF, including the last and blank lines between, whatever
    // breaks the input used. An empty file stays empty with no added break.
    const struct {
        const char* Name;
        std::string Bytes;
        std::string Expected;
    } cases[] = {
        {"lf", "a\nb", "a\r\nb\r\n"},
        {"mixed breaks", "a\r\nb\rc\n\nd\n", "a\r\nb\r\nc\r\n\r\nd\r\n"},
        {"empty", "", ""},
        {"utf-8 mark", "\xEF\xBB\xBFz\xC3\xBC", "z\xC3\xBC\r\n"},
        {"utf-16 le mark", std::string("\xFF\xFE" "a\0\n\0\xFC\0", 8), "a\r\n\xC3\xBC\r\n"},
        {"utf-16 be mark", std::string("\xFE\xFF\0a\0\r\0\n\0b", 10), "a\r\nb\r\n"},
        {"no mark: bytes kept", "\xE9t\xE9", "\xE9t\xE9\r\n"},
        {"no mark, zero bytes: still UTF-8", std::string("a\0b\0", 4), std::string("a\0b\0\r\n", 6)},
    };
    // Without a mark the loader does not use the zero-byte guess that GetFileEncodingName makes,
    // so bytes with zeros pass through unchanged apart from the added break.
    for (const auto& c : cases) {
        const std::string name = dir.File("f.txt");
        WriteWholeFile(name, c.Bytes);
        EXPECT_EQ(LoadTextFile(name), c.Expected) << c.Name;
    }
    try {
        LoadTextFile(dir.File("missing.txt"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("missing.txt"), std::string::npos) << e.what();
    }
}

TEST(TextFileUtils, WriteStringToFileAndTryCreateEmptyFile)
{
    TTempDir dir;
    const std::string name = dir.File("out.bat");
    // Writing replaces the file byte for byte: zero bytes and CR LF pass through, and a shorter
    // text leaves no tail of the longer one.
    WriteStringToFile(std::string("x\0y\r\n", 5), name);
    EXPECT_EQ(ReadWholeFile(name), std::string("x\0y\r\n", 5));
    WriteStringToFile("short", name);
    EXPECT_EQ(ReadWholeFile(name), "short");
    WriteStringToFile("ignored", "");  // an empty name does nothing

    // On success TryCreateEmptyFile truncates an existing file and returns an empty message; an
    // empty name is also answered with an empty message.
    WriteWholeFile(name, "0123456789");
    EXPECT_EQ(TryCreateEmptyFile(name), "");
    EXPECT_EQ(ReadWholeFile(name), "");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(name)));
    EXPECT_EQ(TryCreateEmptyFile(""), "");

    const std::string lost = dir.File("no/such/folder/x.ilt");
    // On failure it returns a message holding the path instead of throwing, and it creates none of
    // the missing parent folders.
    const std::string message = TryCreateEmptyFile(lost);
    EXPECT_NE(message.find(lost), std::string::npos) << message;
    EXPECT_FALSE(IsDir(dir.File("no")));
    EXPECT_THROW(WriteStringToFile("x", lost), std::runtime_error);

    // A failed write leaves the old file whole: here the folder refuses new
    // files, so the replacement cannot even start.
    if (::geteuid() != 0) {
        // Root ignores folder permissions, so this check runs only for other users. Mode 0500
        // takes write permission away from the folder, and 0700 gives it back before the file is
        // read.
        WriteWholeFile(name, "old");
        ASSERT_EQ(::chmod(dir.Path().c_str(), 0500), 0);
        EXPECT_THROW(WriteStringToFile("new", name), std::runtime_error);
        ::chmod(dir.Path().c_str(), 0700);
        EXPECT_EQ(ReadWholeFile(name), "old");
    }
}

TEST(TextFileUtils, CreateNestedFolders)
{
    TTempDir dir;
    // Every missing level is created, and a trailing slash is accepted.
    CreateNestedFolders(dir.Path() + "a/b/");
    EXPECT_TRUE(IsDir(dir.Path() + "a"));
    EXPECT_TRUE(IsDir(dir.Path() + "a/b"));

    CreateNestedFolders("  " + dir.Path() + "a/b/c/2021\t");  // trimmed first
    EXPECT_TRUE(IsDir(dir.Path() + "a/b/c/2021"));

    CreateNestedFolders(dir.Path() + "a/b");  // all there: nothing happens
    EXPECT_TRUE(IsDir(dir.Path() + "a/b"));

    // A file in the way is passed over without a report.
    WriteWholeFile(dir.File("file"), "x");
    // A plain file where a folder should be stops the creation silently, with no exception and no
    // folder below it.
    CreateNestedFolders(dir.Path() + "file/sub");
    EXPECT_FALSE(IsDir(dir.Path() + "file/sub"));

    // A relative path is taken from the working folder.
    const QString saved = QDir::currentPath();
    // The working folder is restored right after the call so that later checks do not run from the
    // temporary folder.
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(dir.Path())));
    CreateNestedFolders("rel/x");
    QDir::setCurrent(saved);
    EXPECT_TRUE(IsDir(dir.Path() + "rel/x"));
}

// A mark wins over the content. Without a mark, files of four bytes or more are guessed from where
// the zero bytes sit: zeros after the letters mean little-endian and zeros before them mean
// big-endian. Anything shorter defaults to UTF-8, and a case labelled as a UTF-32 mark is still
// read as the little-endian mark.
TEST(TextEncodingDetect, MarksAndGuesses)
{
    TTempDir dir;
    const struct {
        std::string Bytes;
        const char* Bom;
        const char* Encoding;
    } cases[] = {
        {"\xEF\xBB\xBF" "A", BomUtf8, EncodingUtf8},
        {std::string("\xFF\xFE" "A\0", 4), BomUnicode, EncodingUnicode},
        {std::string("\xFE\xFF\0A", 4), BomUnicodeBigEndian, EncodingUnicodeBigEndian},
        {std::string("A\0B\0", 4), BomEmpty, EncodingUnicode},
        {std::string("\0A\0B", 4), BomEmpty, EncodingUnicodeBigEndian},
        {"ABCD", BomEmpty, EncodingUtf8},
        {"ABC", BomEmpty, EncodingUtf8},
        {std::string("A\0B", 3), BomEmpty, EncodingUtf8},  // shorter than 4 bytes
        {"A", BomEmpty, EncodingUtf8},
        {"", BomEmpty, EncodingUtf8},
        {"\xEF\xBB", BomEmpty, EncodingUtf8},
        {std::string("\xFF\xFE\0\0", 4), BomUnicode, EncodingUnicode},  // a UTF-32 mark
        {"\xFE\xFF", BomUnicodeBigEndian, EncodingUnicodeBigEndian},
    };
    for (const auto& c : cases) {
        const std::string name = dir.File("e.txt");
        WriteWholeFile(name, c.Bytes);
        EXPECT_EQ(DetectBom(name), c.Bom) << c.Bytes;
        EXPECT_EQ(GetFileEncodingName(name), c.Encoding) << c.Bytes;
    }
    // Mark texts other than the known ones, including the empty mark, fall back to UTF-8.
    EXPECT_EQ(BomToEncodingName(BomUtf8), EncodingUtf8);
    EXPECT_EQ(BomToEncodingName(BomEmpty), EncodingUtf8);
    EXPECT_EQ(BomToEncodingName("anything"), EncodingUtf8);
    // A missing file is an error for both the mark check and the UTF-16 guess, rather than a
    // default answer.
    EXPECT_THROW(DetectBom(dir.File("missing")), std::runtime_error);
    EXPECT_THROW(GuessUtf16Encoding(dir.File("missing")), std::runtime_error);
}
