/*
 * Records whether a returned device's force feedback is still missing. Back looks for it at once,
 * Polled looks again when due, and Gone clears the flag.
 */
#include "tvx/joystick/DeviceReturn.h"

#include "tvx/Library.h"
#include "tvx/Trace.h"

namespace tvx {

void DeviceReturn::Gone()
{
    // A temporary Line, so the trace line is written at the end of this statement.
    Trace::Line(TheTrace(), "lost");
    m_missing = false;
}

void DeviceReturn::Back()
{
    Trace::Line(TheTrace(), "back");
    if (m_returned)
        m_returned();
    m_lastMs = m_clock();
    std::string error;
    m_missing = !m_find(error);
    if (m_missing)
        Report("the joystick came back, its force feedback not yet: " + error);
}

void DeviceReturn::Polled()
{
    const std::uint64_t now = m_clock();
    if (!m_missing || now - m_lastMs < kReopenIntervalMs)
        return;
    m_lastMs = now;
    std::string error;
    m_missing = !m_find(error);
}

}  // namespace tvx
