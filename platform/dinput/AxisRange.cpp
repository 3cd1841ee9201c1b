/*
 * Scales raw axis readings linearly into a stored range and validates the DIPROP_RANGE records
 * that change the X or Y range.
 */
#include "dinput/AxisRange.h"

#include <cstdint>

namespace dinput {

LONG ScaleAxis(int raw, AxisRange range)
{
    std::int64_t span = static_cast<std::int64_t>(range.max) - range.min;
    std::int64_t offset = static_cast<std::int64_t>(raw) + 32768;
    // Example with the default range 0..65535: raw 0 gives offset 32768 and (2·32768·65535 +
    // 65535) / 131070 = 32768. Raw -32768 gives min.
    std::int64_t scaled = (offset * span * 2 + 65535) / (2 * 65535);  // rounded to nearest
    return static_cast<LONG>(range.min + scaled);
}

HRESULT AxisRanges::Set(DIPROPID property, const DIPROPHEADER* header)
{
    if (property != DIPROP_RANGE)
        return DIERR_UNSUPPORTED;
    if (!header || header->dwSize != sizeof(DIPROPRANGE) || header->dwHeaderSize != sizeof(DIPROPHEADER) ||
        header->dwHow != DIPH_BYOFFSET)
        return DIERR_INVALIDPARAM;
    const auto* record = reinterpret_cast<const DIPROPRANGE*>(header);
    // Every rejection returns before either range changes. Requiring lMin < lMax keeps the span
    // that ScaleAxis uses positive.
    if (record->lMin >= record->lMax)
        return DIERR_INVALIDPARAM;
    AxisRange range{record->lMin, record->lMax};
    if (header->dwObj == DIJOFS_X)
        m_x = range;
    else if (header->dwObj == DIJOFS_Y)
        m_y = range;
    else
        return DIERR_UNSUPPORTED;
    return DI_OK;
}

}  // namespace dinput
