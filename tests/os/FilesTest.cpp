// Files as the program uses them, the same on every system: each system's implementation
// (platform/os/posix, platform/os/windows) must give these results.

#include "FolderTest.h"
#include "os/Files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class FilesTest : public FolderTest {
protected:
    // Writes in binary so the bytes on disk are exactly `text`, and returns the path for use
    // inline.
    fs::path Write(const std::string& name, const std::string& text) const
    {
        std::ofstream(m_dir / name, std::ios::binary) << text;
        return m_dir / name;
    }
    // Counts the folder's entries, so a test can see that a replacement left no file of its own
    // behind.
    std::size_t Entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_dir), {})); }
};

TEST_F(FilesTest, ReadsARegularFileUpToOneByteOverItsLimit)
{
    EXPECT_EQ(os::ReadRegularFile(Write("small", "abc"), 10).text, "abc");
    // With a limit of 10, a 100-byte file yields 11 bytes and no error: the one byte past the
    // limit lets a caller tell a file that is too long from one that just fits.
    const os::FileText large = os::ReadRegularFile(Write("large", std::string(100, 'x')), 10);
    EXPECT_EQ(large.text.size(), 11u);
    EXPECT_EQ(large.error, "");
    EXPECT_EQ(os::ReadRegularFile(m_dir, 10).error, "is a directory");
    // rfind at position 0 tests for a prefix; the system's reason follows it.
    EXPECT_EQ(os::ReadRegularFile(m_dir / "absent", 10).error.rfind("cannot be read: ", 0), 0u);
}

TEST_F(FilesTest, AMappedFileHoldsTheFileAndAMissingOneSaysWhy)
{
    std::string error;
    const auto mapped = os::MappedFile::Of(os::Utf8(Write("font", "glyphs")).c_str(), error);
    ASSERT_NE(mapped, nullptr) << error;
    EXPECT_EQ(std::string(static_cast<const char*>(mapped->Data()), mapped->Size()), "glyphs");
    EXPECT_EQ(os::MappedFile::Of(os::Utf8(m_dir / "absent").c_str(), error), nullptr);
    EXPECT_FALSE(error.empty());
    // An empty file gives no mapping either.
    EXPECT_EQ(os::MappedFile::Of(os::Utf8(Write("empty", "")).c_str(), error), nullptr);
}

TEST_F(FilesTest, AReplacementIsWholeOrNothing)
{
    const fs::path target = Write("picture.png", "old");
    std::string why;
    {
        // Given up before its commit: what was there stays, and nothing else is left.
        auto replacement = os::FileReplacement::Begin(os::Utf8(target), why);
        ASSERT_NE(replacement, nullptr) << why;
        std::fputs("half", replacement->Stream());
    }
    // Destroying an uncommitted replacement leaves the old contents and removes whatever it had
    // written.
    EXPECT_EQ(Read(target), "old");
    EXPECT_EQ(Entries(), 1u);

    auto replacement = os::FileReplacement::Begin(os::Utf8(target), why);
    ASSERT_NE(replacement, nullptr) << why;
    std::fputs("new", replacement->Stream());
    ASSERT_TRUE(replacement->Commit(why)) << why;
    // After the commit the folder still holds only the target.
    replacement.reset();
    EXPECT_EQ(Read(target), "new");
    EXPECT_EQ(Entries(), 1u);

    // A new file, and a folder that is not there.
    replacement = os::FileReplacement::Begin(os::Utf8(m_dir / "fresh.png"), why);
    ASSERT_NE(replacement, nullptr) << why;
    ASSERT_TRUE(replacement->Commit(why)) << why;
    EXPECT_TRUE(fs::exists(m_dir / "fresh.png"));
    // Begin does not create a missing folder, and `why` carries the system's text for the error.
    EXPECT_EQ(os::FileReplacement::Begin(os::Utf8(m_dir / "absent" / "x.png"), why), nullptr);
    EXPECT_EQ(why, std::strerror(ENOENT));
    // A folder is refused, not written into nor replaced.
    EXPECT_EQ(os::FileReplacement::Begin(os::Utf8(m_dir), why), nullptr);
    EXPECT_EQ(why, std::strerror(EISDIR));
}

TEST_F(FilesTest, AnAppendFileAddsWholeLinesAtTheEnd)
{
    const fs::path path = Write("trace", "first\n");
    std::string error;
    auto file = os::AppendFile::Open(os::Utf8(path), error);
    ASSERT_NE(file, nullptr) << error;
    // Each Write adds one whole line after what is already there.
    EXPECT_TRUE(file->Write("second\n", error)) << error;
    EXPECT_TRUE(file->Write("third\n", error)) << error;
    file.reset();
    EXPECT_EQ(Read(path), "first\nsecond\nthird\n");
    EXPECT_EQ(os::AppendFile::Open(os::Utf8(m_dir / "absent" / "trace"), error), nullptr);
    // Opening under a missing folder fails with a message that names the trace file.
    EXPECT_NE(error.find("cannot open the trace file"), std::string::npos) << error;
}

TEST_F(FilesTest, APrivateDirectoryIsNewEachTime)
{
    std::string error;
    const fs::path a = os::MakePrivateDirectory("zorbo-os-test", error);
    const fs::path b = os::MakePrivateDirectory("zorbo-os-test", error);
    ASSERT_FALSE(a.empty()) << error;
    ASSERT_FALSE(b.empty()) << error;
    // Two calls with the same prefix give different folders; both are removed so nothing stays in
    // the temp directory.
    EXPECT_NE(a, b);
    EXPECT_TRUE(fs::is_directory(a));
    fs::remove(a);
    fs::remove(b);
}

}  // namespace
