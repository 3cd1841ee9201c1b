#pragma once
// Axis ranges: what SetProperty(DIPROP_RANGE) stores and how a raw axis reading is scaled into it.
// Raw readings are those of SDL and the kernel, -32768..32767.

#include "dinput/DirectInput.h"

#include <optional>

namespace dinput {

struct AxisRange {
    LONG min = 0;
    LONG max = 65535;  // the range an axis reports until one is set
};

// The value of `raw` within `range`, rounded to nearest: -32768 gives min, 32767 gives max.
LONG ScaleAxis(int raw, AxisRange range);

// The ranges of the X and Y axes, set through DIPROP_RANGE records.
class AxisRanges {
public:
    // Checks and applies a SetProperty call: DI_OK, or a failure code.
    HRESULT Set(DIPROPID property, const DIPROPHEADER* header);

    AxisRange X() const { return m_x; }
    AxisRange Y() const { return m_y; }

private:
    AxisRange m_x;
    AxisRange m_y;
};

}  // namespace dinput
