#pragma once
// A host with nothing on screen: its clock stands still and its pointer stays put until a test or
// a script moves them.

#include "host/Host.h"

namespace host {

class HeadlessHost final : public Host {
public:
    std::uint64_t NowMs() const override { return m_nowMs; }
    std::optional<Point> PointerPosition() const override { return m_pointer; }
    int PrimaryScreenHeight() const override { return m_screenHeight; }

    void Advance(std::uint64_t ms) { m_nowMs += ms; }
    void MovePointer(int x, int y) { m_pointer = Point{x, y}; }
    void LosePointer() { m_pointer.reset(); }  // as on a display that cannot tell where it is
    void SetPrimaryScreenHeight(int height) { m_screenHeight = height; }

private:
    std::uint64_t m_nowMs = 0;
    std::optional<Point> m_pointer = Point{0, 0};
    int m_screenHeight = 768;
};

}  // namespace host
