/*
 * Gives each test an empty folder of its own under the system's temp directory. The folder is
 * named by process id, suite and test, so parallel runs and other tests never share one. A
 * leftover folder of the same name is removed first, and the folder goes with the test.
 */
#pragma once
// A test with a new folder of its own, removed after it.

#include "os/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

class FolderTest : public ::testing::Test {
protected:
    FolderTest()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("zorbo-os-" + std::to_string(os::ProcessId()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    ~FolderTest() override
    {
        // An error_code is used so that a failed removal cannot throw from the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
    static std::string Read(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_dir;
};
