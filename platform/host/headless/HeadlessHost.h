#pragma once
// A host with nothing on screen: its clock stands still until a test or a script moves it.

#include "host/Host.h"

namespace host {

class HeadlessHost final : public Host {
public:
    std::uint64_t NowMs() const override { return m_nowMs; }

    void Advance(std::uint64_t ms) { m_nowMs += ms; }

private:
    std::uint64_t m_nowMs = 0;
};

}  // namespace host
