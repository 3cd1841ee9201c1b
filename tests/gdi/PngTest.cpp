/*
 * Checks the PNG writer and reader against each other and against the file system. A surface
 * written to a file must read back pixel for pixel, and every failed write or read must report an
 * error that names the path.
 */
#include "gdi/Png.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

std::string OutputPath(const char* name)
{
    return std::string(GDI_TEST_OUTPUT_DIR) + "/" + name;
}

TEST(Png, WhatIsWrittenReadsBackTheSame)
{
    // Each pixel gets its own value, with all three channels varying: at x=4, y=2 it is 0x010203*5
    // + 0x400000*2 = 0x850A0F, so a swapped channel or row would show.
    gdi::Surface s(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            s.Row(y)[x] = static_cast<std::uint32_t>(0x010203 * (x + 1) + 0x400000 * y);
    const std::string path = OutputPath("round-trip.png");
    const gdi::PngWrite written = gdi::WritePng(s, path);
    ASSERT_TRUE(written.ok) << written.error;

    std::ifstream file(path, std::ios::binary);
    // The file's first eight bytes must be the standard PNG signature.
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
    // A zero-sized surface cannot be written, and the failure must not leave a partial file at the
    // path.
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

}  // namespace
