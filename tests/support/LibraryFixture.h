#pragma once
// A fresh force-feedback library for each test: a headless clock, a simulated device, the trace
// written to a file of the test's own, and the library's messages collected instead of printed.

#include "host/headless/HeadlessHost.h"
#include "tvx/SimulatedDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class LibraryFixture : public ::testing::Test {
protected:
    LibraryFixture();
    ~LibraryFixture() override;

    // The trace lines written so far.
    std::vector<std::string> TraceLines() const;

    host::HeadlessHost m_host;
    host::ScopedHost m_scopedHost{m_host};
    std::shared_ptr<tvx::SimulatedDeviceState> m_sim = std::make_shared<tvx::SimulatedDeviceState>();
    std::vector<std::string> m_messages;
    std::filesystem::path m_tracePath;
};
