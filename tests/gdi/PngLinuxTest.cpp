// Writing pictures over what Linux may have at a path: links, devices, file modes.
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
    EXPECT_NE(toFull.error.find("it is a device, not a regular file"), std::string::npos) << toFull.error;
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
