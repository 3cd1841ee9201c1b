/*
 * Checks and applies changes to a periodic effect, with the values given in the caller's units.
 * ChangeParameters first runs every argument through CheckArguments; the first bad one is reported
 * and nothing changes. Otherwise it copies the stored periodic parameters and overwrites each
 * field not marked unchanged, converting milliseconds to the microseconds the library stores. Each
 * change is traced, and the result goes to the base's Apply only when at least one field changed.
 */
#include "tvx/CTavPeriodic.h"

#include "text/Printable.h"
#include "tvx/CTavCompoundEffect.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"

namespace {

constexpr DWORD kMaxPeriodMs = 60000;
// 4294967 ms times 1000 is 4294967000 µs, which still fits under the 32-bit maximum of 4294967295;
// one more millisecond would overflow the multiplication in ChangeParameters.
constexpr DWORD kMaxDurationMs = 4294967;  // the longest that fits in microseconds
constexpr std::uintptr_t kEnvelopeUnchanged32 = 0xFFFFFFFF;

bool IsUnchanged(LONG value)
{
    // Compares through DWORD, so a LONG argument matches TAV_UNCHANGED by its bit pattern rather
    // than by its signed value.
    return static_cast<DWORD>(value) == TAV_UNCHANGED;
}

bool EnvelopeUnchanged(const TACTRA_ENVELOPE* envelope)
{
    auto bits = reinterpret_cast<std::uintptr_t>(envelope);
    // Treats a pointer carrying the all-ones 32-bit value as unchanged, in addition to
    // TAV_ENVELOPE_UNCHANGED itself.
    return envelope == TAV_ENVELOPE_UNCHANGED || bits == kEnvelopeUnchanged32;
}

std::string EnvelopeText(const std::optional<tvx::Envelope>& envelope)
{
    if (!envelope)
        return "none";
    return std::to_string(envelope->attackLevel) + "," + std::to_string(envelope->attackTime) + "," +
           std::to_string(envelope->fadeLevel) + "," + std::to_string(envelope->fadeTime);
}

// The first argument out of range, or empty when all are acceptable.
std::string CheckArguments(DWORD magnitude, DWORD period, DWORD phase, LONG offset, LONG reserved1,
                           LONG reserved2, DWORD duration, const TACTRA_ENVELOPE* envelope)
{
    // Each range check lets the unchanged marker through, so the marker is never rejected as out
    // of range.
    if (magnitude != TAV_UNCHANGED && magnitude > 10000)
        return "magnitude must be 0..10000, not " + std::to_string(magnitude);
    if (period != TAV_UNCHANGED && (period < 1 || period > kMaxPeriodMs))
        return "period must be 1..60000 ms, not " + std::to_string(period);
    if (phase != TAV_UNCHANGED && phase > 35999)
        return "phase must be 0..35999, not " + std::to_string(phase);
    if (!IsUnchanged(offset) && (offset < -10000 || offset > 10000))
        return "offset must be -10000..10000, not " + std::to_string(offset);
    // Both reserved arguments must be the marker; any other value in either one fails the whole
    // call.
    if (!IsUnchanged(reserved1) || !IsUnchanged(reserved2))
        return "the fifth and sixth arguments are reserved and must be TAV_UNCHANGED";
    // TAV_INFINITE is accepted alongside the 1..4294967 range, while 0 is rejected.
    if (duration != TAV_UNCHANGED && duration != TAV_INFINITE && (duration < 1 || duration > kMaxDurationMs))
        return "duration must be 1..4294967 ms or TAV_INFINITE, not " + std::to_string(duration);
    // A null envelope passes, since it means no envelope; only a real envelope has its size and
    // levels checked.
    if (envelope && !EnvelopeUnchanged(envelope)) {
        if (envelope->dwSize != sizeof(TACTRA_ENVELOPE))
            return "the envelope's dwSize must be " + std::to_string(sizeof(TACTRA_ENVELOPE));
        if (envelope->dwAttackLevel > 10000 || envelope->dwFadeLevel > 10000)
            return "envelope levels must be 0..10000";
    }
    return {};
}

}  // namespace

CTavPeriodic::CTavPeriodic(CTavCompoundEffect& owner, const tvx::PeriodicParams& params)
    : CTavEffect(owner, params)
{
}

BOOL CTavPeriodic::ChangeParameters(DWORD dwMagnitude, DWORD dwPeriod, DWORD dwPhase, LONG lOffset,
                                    LONG lReserved1, LONG lReserved2, DWORD dwDuration,
                                    TACTRA_ENVELOPE* pEnvelope)
{
    auto& trace = tvx::TheTrace();
    const std::string& name = Owner().Name();
    std::string problem =
        CheckArguments(dwMagnitude, dwPeriod, dwPhase, lOffset, lReserved1, lReserved2, dwDuration, pEnvelope);
    if (!problem.empty()) {
        tvx::Report("ChangeParameters of effect " + text::Quoted(name, text::kUnlimited) + " ignored: " + problem);
        return FALSE;
    }

    // Copies the stored periodic parameters, so fields not named in this call keep their current
    // values.
    tvx::PeriodicParams params = std::get<tvx::PeriodicParams>(Params());
    bool changed = false;
    auto change = [&](const char* key, const std::string& value) {
        tvx::Trace::Line(trace, "change").Text("effect", name).Word(key, value);
        changed = true;
    };
    if (dwMagnitude != TAV_UNCHANGED) {
        params.magnitude = dwMagnitude;
        change("magnitude", std::to_string(dwMagnitude));
    }
    if (dwPeriod != TAV_UNCHANGED) {
        // Milliseconds become microseconds; for example, dwPeriod 50 is stored as 50000.
        params.period = dwPeriod * 1000;
        change("period", std::to_string(dwPeriod));
    }
    if (dwPhase != TAV_UNCHANGED) {
        params.phase = dwPhase;
        change("phase", std::to_string(dwPhase));
    }
    if (!IsUnchanged(lOffset)) {
        params.offset = lOffset;
        change("offset", std::to_string(lOffset));
    }
    if (dwDuration != TAV_UNCHANGED) {
        // TAV_INFINITE maps to kInfinite instead of being multiplied; 2000 ms otherwise becomes
        // 2000000 µs.
        params.duration = dwDuration == TAV_INFINITE ? tvx::kInfinite : dwDuration * 1000;
        change("duration", dwDuration == TAV_INFINITE ? "infinite" : std::to_string(dwDuration));
    }
    // A null pointer passes this test and clears the envelope, unlike the unchanged markers, which
    // keep it.
    if (!EnvelopeUnchanged(pEnvelope)) {
        params.envelope.reset();
        if (pEnvelope)
            params.envelope = tvx::Envelope{pEnvelope->dwAttackLevel, pEnvelope->dwAttackTime,
                                            pEnvelope->dwFadeLevel, pEnvelope->dwFadeTime};
        change("envelope", EnvelopeText(params.envelope));
    }
    // When nothing changed, the device is not contacted and the call succeeds.
    if (!changed)
        return TRUE;
    return Apply(params);
}
