/*
 * Gives each test a reset library opening devices on the simulated state in m_sim, tracing to a
 * file for this process and test, and sending messages to m_messages; the destructor resets it and
 * deletes the file.
 */
#include "support/LibraryFixture.h"

#include "os/Files.h"
#include "os/Process.h"
#include "tvx/Library.h"

#include <cstdlib>
#include <fstream>

LibraryFixture::LibraryFixture()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    // Parameterized test names contain '/', which would turn the file name into a path.
    for (char& c : name)
        if (c == '/')
            c = '_';
    m_tracePath = std::filesystem::temp_directory_path() / ("zorbo-trace-" + std::to_string(os::ProcessId()) + "-" + name);
    std::filesystem::remove(m_tracePath);
    os::SetEnvironment("TVX_TRACE", os::Utf8(m_tracePath));
    tvx::ResetLibrary();
    tvx::SetDeviceFactory(tvx::SimulatedDeviceFactory(m_sim));
    tvx::SetMessageSink([this](const std::string& line) { m_messages.push_back(line); });
}

LibraryFixture::~LibraryFixture()
{
    tvx::ResetLibrary();
    os::UnsetEnvironment("TVX_TRACE");
    std::filesystem::remove(m_tracePath);
}

std::vector<std::string> LibraryFixture::TraceLines() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_tracePath);
    // A missing file leaves the stream failed, so no lines come back.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
