#include "gdi/Png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace {

std::string OutputPath(const char* name)
{
    return std::string(GDI_TEST_OUTPUT_DIR) + "/" + name;
}

TEST(Png, WhatIsWrittenReadsBackTheSame)
{
    gdi::Surface s(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            s.Row(y)[x] = static_cast<std::uint32_t>(0x010203 * (x + 1) + 0x400000 * y);
    const std::string path = OutputPath("round-trip.png");
    const gdi::PngWrite written = gdi::WritePng(s, path);
    ASSERT_TRUE(written.ok) << written.error;

    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1a\n");

    const gdi::PngRead read = gdi::ReadPng(path);
    ASSERT_TRUE(read.surface) << read.error;
    ASSERT_EQ(read.surface->Width(), 5);
    ASSERT_EQ(read.surface->Height(), 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(read.surface->Pixel(x, y), s.Pixel(x, y)) << x << "," << y;
}

TEST(Png, FailuresSayWhereAndWhy)
{
    const std::string missingDir = OutputPath("no-such-dir/out.png");
    const gdi::PngWrite toMissing = gdi::WritePng(gdi::Surface(2, 2), missingDir);
    EXPECT_FALSE(toMissing.ok);
    EXPECT_NE(toMissing.error.find(missingDir), std::string::npos) << toMissing.error;
    EXPECT_NE(toMissing.error.find("No such file or directory"), std::string::npos) << toMissing.error;

    const std::string empty = OutputPath("empty.png");
    const gdi::PngWrite emptyImage = gdi::WritePng(gdi::Surface(0, 0), empty);
    EXPECT_FALSE(emptyImage.ok);
    EXPECT_NE(emptyImage.error.find(empty), std::string::npos) << emptyImage.error;
    EXPECT_FALSE(std::filesystem::exists(empty)) << "a failed write leaves no file";

    const std::string notPng = OutputPath("not-a-png.png");
    std::ofstream(notPng) << "plain text";
    const gdi::PngRead garbage = gdi::ReadPng(notPng);
    EXPECT_FALSE(garbage.surface);
    EXPECT_NE(garbage.error.find(notPng), std::string::npos) << garbage.error;

    EXPECT_FALSE(gdi::ReadPng(OutputPath("missing.png")).surface);
}

std::string Contents(const std::filesystem::path& path)
{
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// A failed write never removes what was at the path: not a file it was to replace, not a link,
// not what a link points at. A write that succeeds through a link replaces what it points at.
TEST(Png, AFailedWriteLeavesWhatWasThere)
{
    namespace fs = std::filesystem;
    const fs::path dir = OutputPath("kept");
    fs::remove_all(dir);
    fs::create_directories(dir);

    std::ofstream(dir / "precious.png") << "precious";
    ::chmod((dir / "precious.png").c_str(), 0640);
    EXPECT_FALSE(gdi::WritePng(gdi::Surface(0, 0), (dir / "precious.png").string()).ok);
    EXPECT_EQ(Contents(dir / "precious.png"), "precious");

    fs::create_symlink("/dev/full", dir / "full.png");
    const gdi::PngWrite toFull = gdi::WritePng(gdi::Surface(2, 2), (dir / "full.png").string());
    EXPECT_FALSE(toFull.ok);
    EXPECT_NE(toFull.error.find("No space left on device"), std::string::npos) << toFull.error;
    EXPECT_TRUE(fs::is_symlink(dir / "full.png"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));

    fs::create_symlink("precious.png", dir / "link.png");
    ASSERT_TRUE(gdi::WritePng(gdi::Surface(2, 2), (dir / "link.png").string()).ok);
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(gdi::ReadPng((dir / "precious.png").string()).surface);
    EXPECT_EQ(fs::status(dir / "precious.png").permissions(), fs::perms(0640)) << "the replaced file's mode is kept";

    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        entries += entry.path().filename().string().front() == '.' ? 100 : 1;
    EXPECT_EQ(entries, 3u) << "no temporary file is left behind";
}

}  // namespace
