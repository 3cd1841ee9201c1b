/*
 * Holds one contained effect's parameters and can do two things with them: turn them into a TACTRA
 * record on request, or send changed values to the owner's device. GetParameters rebuilds the
 * record from the stored variant on each call. The record points at a type-specific block kept
 * inside this object, so the pointer lasts only as long as the effect. Apply stores the new
 * parameters first. It then forwards them to the backend only when the owner still has a device
 * and this effect holds an upload handle.
 */
#include "tvx/CTavEffect.h"

#include "text/Printable.h"
#include "tvx/CTavCompoundEffect.h"
#include "tvx/CTavDevice.h"
#include "tvx/Library.h"
#include "tvx/Trace.h"

namespace {

DWORD WaveformCode(tvx::Waveform waveform)
{
    switch (waveform) {
    case tvx::Waveform::Sine: return TAV_WAVE_SINE;
    case tvx::Waveform::Square: return TAV_WAVE_SQUARE;
    case tvx::Waveform::Triangle: return TAV_WAVE_TRIANGLE;
    case tvx::Waveform::SawtoothUp: return TAV_WAVE_SAWTOOTH_UP;
    case tvx::Waveform::SawtoothDown: return TAV_WAVE_SAWTOOTH_DOWN;
    }
    // Reached only for a value outside the listed waveforms, which yields code 0.
    return 0;
}

void FillEnvelope(TACTRA_EFFECT& effect, const std::optional<tvx::Envelope>& envelope)
{
    // The envelope is given its size and zero levels even when none is set, so the record always
    // carries a well-formed envelope block whether or not the flag is raised.
    effect.envelope = TACTRA_ENVELOPE{sizeof(TACTRA_ENVELOPE), 0, 0, 0, 0};
    if (!envelope)
        return;
    effect.dwFlags |= TAV_EFFECT_HAS_ENVELOPE;
    effect.envelope.dwAttackLevel = envelope->attackLevel;
    effect.envelope.dwAttackTime = envelope->attackTime;
    effect.envelope.dwFadeLevel = envelope->fadeLevel;
    effect.envelope.dwFadeTime = envelope->fadeTime;
}

}  // namespace

CTavEffect::CTavEffect(CTavCompoundEffect& owner, tvx::EffectParams params)
    : m_owner(owner), m_params(std::move(params))
{
}

BOOL CTavEffect::GetParameters(TACTRA_EFFECT& effect)
{
    auto& trace = tvx::TheTrace();
    // The whole record is reset first, so any field the chosen branch leaves alone reads zero; for
    // example, the waveform of a constant effect.
    effect = TACTRA_EFFECT{};
    effect.dwSize = sizeof(TACTRA_EFFECT);
    effect.dwGain = 10000;
    tvx::Trace::Line line(trace, "params");
    line.Text("effect", m_owner.Name());
    if (const auto* periodic = std::get_if<tvx::PeriodicParams>(&m_params)) {
        // Copied into a member so that the pointer set below outlives this call; the next
        // GetParameters overwrites the block.
        m_periodicBlock = {periodic->magnitude, periodic->offset, periodic->phase, periodic->period};
        effect.dwEffectType = TAV_EFFECT_PERIODIC;
        effect.dwWaveform = WaveformCode(periodic->waveform);
        effect.dwDuration = periodic->duration;
        effect.cbTypeSpecificParams = sizeof(TACTRA_PERIODIC);
        effect.lpvTypeSpecificParams = &m_periodicBlock;
        FillEnvelope(effect, periodic->envelope);
        line.Number("magnitude", periodic->magnitude).Number("period", periodic->period);
    } else {
        // std::get cannot throw here, because the variant has only two alternatives and the
        // periodic one was ruled out above.
        const auto& constant = std::get<tvx::ConstantParams>(m_params);
        m_constantBlock = {constant.magnitude};
        effect.dwEffectType = TAV_EFFECT_CONSTANT;
        effect.dwDuration = constant.duration;
        effect.cbTypeSpecificParams = sizeof(TACTRA_CONSTANT);
        effect.lpvTypeSpecificParams = &m_constantBlock;
        FillEnvelope(effect, constant.envelope);
        line.Number("magnitude", constant.magnitude);
    }
    return TRUE;
}

BOOL CTavEffect::Apply(const tvx::EffectParams& params)
{
    // The parameters are stored even when there is no device or the device refuses them, so
    // GetParameters reports what was last asked for.
    m_params = params;
    CTavDevice* device = m_owner.Device();
    if (!device || !m_handle)
        return FALSE;
    std::string error;
    if (!device->Backend().ChangeEffect(*m_handle, m_params, error)) {
        // A device that refuses every change of a running engine would flood the terminal.
        if (!m_changeFailureReported)
            tvx::Report("the device refused a change of effect " + text::Quoted(m_owner.Name(), text::kUnlimited) +
                        ": " + error);
        // The flag silences repeated reports until a change succeeds, and a success re-arms the
        // report for the next refusal.
        m_changeFailureReported = true;
        return FALSE;
    }
    m_changeFailureReported = false;
    return TRUE;
}
