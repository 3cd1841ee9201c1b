#pragma once

#include "tvx/CTavEffect.h"

class CTavPeriodic : public CTavEffect {
public:
    CTavPeriodic(CTavCompoundEffect& owner, const tvx::PeriodicParams& params);

    // Changes the parameters of the effect, at once when it plays. A number given as
    // TAV_UNCHANGED, and the envelope TAV_ENVELOPE_UNCHANGED, stay as they are:
    //   dwMagnitude  0..10000
    //   dwPeriod     milliseconds, 1..60000
    //   dwPhase      hundredths of a degree, 0..35999
    //   lOffset      -10000..10000
    //   lReserved1, lReserved2   TAV_UNCHANGED
    //   dwDuration   milliseconds, 1..4294967, or TAV_INFINITE
    //   pEnvelope    the new envelope, or null for none
    // A value out of range changes nothing and returns FALSE.
    BOOL ChangeParameters(DWORD dwMagnitude, DWORD dwPeriod, DWORD dwPhase, LONG lOffset, LONG lReserved1,
                          LONG lReserved2, DWORD dwDuration, TACTRA_ENVELOPE* pEnvelope);
};
