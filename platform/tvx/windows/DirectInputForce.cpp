/*
 * Plays effects on one DirectInput device. Open acquires it exclusively, and each effect is
 * created and downloaded with an id kept in Impl's map. Each effect's last accepted parameters are
 * stored, so Change sends only the parts that differ. Every call goes through Retried, which
 * re-acquires the device once when it slipped away and records in `lost` whether the last call
 * still found it gone. EffectGuid picks a waveform the device lists when the asked-for one is
 * missing.
 */
#include "tvx/windows/DirectInputForce.h"

#include "text/Printable.h"
#include "tvx/windows/ComRef.h"
#include "tvx/windows/InputApis.h"

#include <cstring>
#include <map>
#include <variant>

namespace tvx {
namespace {

// What DirectInput is given for an effect: the record and the blocks it points into.
struct EffectRecord {
    // A single X axis with a positive Cartesian direction.
    DWORD axes[1] = {DIJOFS_X};
    LONG direction[1] = {1};  // from the right, as on Linux
    DIENVELOPE envelope{};
    DIPERIODIC periodic{};
    DICONSTANTFORCE constant{};
    // `effect` points into the members above, which is why copying is deleted: a copy's record
    // would still point into the original.
    DIEFFECT effect{};

    // Fills the type-specific block for whichever alternative `params` holds. The envelope is
    // attached only when the effect has one; otherwise lpEnvelope stays null.
    explicit EffectRecord(const EffectParams& params)
    {
        effect.dwSize = sizeof effect;
        effect.dwFlags = DIEFF_CARTESIAN | DIEFF_OBJECTOFFSETS;
        effect.dwGain = DI_FFNOMINALMAX;  // the effect's own scale; the device's gain is the user's
        effect.dwTriggerButton = DIEB_NOTRIGGER;
        effect.cAxes = 1;
        effect.rgdwAxes = axes;
        effect.rglDirection = direction;
        std::optional<Envelope> shape;
        if (const auto* p = std::get_if<PeriodicParams>(&params)) {
            periodic.dwMagnitude = p->magnitude;
            periodic.lOffset = p->offset;
            periodic.dwPhase = p->phase;
            periodic.dwPeriod = p->period;
            effect.dwDuration = p->duration;  // kInfinite is INFINITE
            effect.cbTypeSpecificParams = sizeof periodic;
            effect.lpvTypeSpecificParams = &periodic;
            shape = p->envelope;
        } else {
            const auto& c = std::get<ConstantParams>(params);
            constant.lMagnitude = c.magnitude;
            effect.dwDuration = c.duration;
            effect.cbTypeSpecificParams = sizeof constant;
            effect.lpvTypeSpecificParams = &constant;
            shape = c.envelope;
        }
        if (shape) {
            envelope.dwSize = sizeof envelope;
            envelope.dwAttackLevel = shape->attackLevel;
            envelope.dwAttackTime = shape->attackTime;
            envelope.dwFadeLevel = shape->fadeLevel;
            envelope.dwFadeTime = shape->fadeTime;
            effect.lpEnvelope = &envelope;
        }
    }
    EffectRecord(const EffectRecord&) = delete;
    EffectRecord& operator=(const EffectRecord&) = delete;
};

struct Timing {
    std::uint32_t duration;
    const std::optional<Envelope>* envelope;
};

Timing TimingOf(const EffectParams& params)
{
    // Both alternatives have `duration` and `envelope`, so one generic lambda reads either. The
    // pointer refers into `params`, which must outlive the Timing.
    return std::visit([](const auto& p) { return Timing{p.duration, &p.envelope}; }, params);
}

// The SetParameters flags that send what changed from `sent` to `wanted`.
DWORD ChangedParts(const EffectParams& sent, const EffectParams& wanted)
{
    // `sent` must hold the same alternative as `wanted`; std::get throws otherwise. For example, a
    // periodic effect whose magnitude alone changed yields DIEP_TYPESPECIFICPARAMS only.
    DWORD parts = 0;
    if (const auto* p = std::get_if<PeriodicParams>(&wanted)) {
        const auto& q = std::get<PeriodicParams>(sent);
        if (p->magnitude != q.magnitude || p->offset != q.offset || p->phase != q.phase || p->period != q.period)
            parts |= DIEP_TYPESPECIFICPARAMS;
    } else if (std::get<ConstantParams>(wanted).magnitude != std::get<ConstantParams>(sent).magnitude) {
        parts |= DIEP_TYPESPECIFICPARAMS;
    }
    const Timing now = TimingOf(wanted);
    const Timing before = TimingOf(sent);
    if (now.duration != before.duration)
        parts |= DIEP_DURATION;
    // Compares the optionals, so adding or removing an envelope counts as a change, just as
    // altering one does.
    if (*now.envelope != *before.envelope)
        parts |= DIEP_ENVELOPE;
    return parts;
}

const GUID& WaveformGuid(Waveform waveform)
{
    switch (waveform) {
    case Waveform::Square: return GUID_Square;
    case Waveform::Triangle: return GUID_Triangle;
    case Waveform::SawtoothUp: return GUID_SawtoothUp;
    case Waveform::SawtoothDown: return GUID_SawtoothDown;
    case Waveform::Sine: break;
    }
    return GUID_Sine;
}

// The effect to create for `params` on a device that offers `offered` (ForceEffectBits): a
// waveform it lacks becomes the first periodic effect it has. Nothing offered: it was not said,
// and the waveform's own is tried.
const GUID& EffectGuid(const EffectParams& params, unsigned offered)
{
    const auto* periodic = std::get_if<PeriodicParams>(&params);
    if (!periodic)
        return GUID_ConstantForce;
    static constexpr Waveform kOrder[] = {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::SawtoothUp,
                                          Waveform::SawtoothDown};
    // The waveform's own bit is kForceSine shifted by the waveform's enumerator value. kOrder
    // below maps waveforms to bits the same way.
    const unsigned own = kForceSine << static_cast<unsigned>(periodic->waveform);
    // For example, a triangle on a device offering sine and square gets GUID_Sine, the first of
    // kOrder offered. On a device offering only constant force, or nothing, the triangle's own
    // GUID is tried.
    if ((offered & own) || !(offered & kForcePeriodic))
        return WaveformGuid(periodic->waveform);
    for (Waveform waveform : kOrder)
        if (offered & (kForceSine << static_cast<unsigned>(waveform)))
            return WaveformGuid(waveform);
    return GUID_Sine;
}

bool SlippedAway(HRESULT result)
{
    // These results mean the device lost its acquisition, which a fresh Acquire can restore. Other
    // failures are not retried.
    return result == static_cast<HRESULT>(DIERR_INPUTLOST) || result == static_cast<HRESULT>(DIERR_NOTACQUIRED) ||
           result == static_cast<HRESULT>(DIERR_NOTEXCLUSIVEACQUIRED);
}

}  // namespace

// Owns the DirectInput objects. `effects` maps each id handed out to its COM effect and the
// parameters last accepted for it. `next` only grows, so ids are never reused.
struct DirectInputForce::Impl {
    struct Effect {
        ComRef<IDirectInputEffect> effect;
        EffectParams sent;
    };

    std::shared_ptr<InputApis> apis;
    ForceDeviceInfo info;
    ComRef<IDirectInput8W> input;
    ComRef<IDirectInputDevice8W> device;
    std::map<EffectId, Effect> effects;
    EffectId next = 1;
    bool lost = false;

    // `call`, and once more after acquiring the device again when it had slipped away.
    template <class Call>
    HRESULT Retried(Call call)
    {
        HRESULT result = call();
        // A single retry, made only when re-acquiring succeeded. `lost` reflects the final result,
        // so a later successful call clears it.
        if (SlippedAway(result) && SUCCEEDED(device->Acquire()))
            result = call();
        lost = SlippedAway(result);
        return result;
    }

    // Returns true on failure and writes the error text, so calls can be chained with || and stop
    // at the first failure.
    bool Failed(HRESULT result, const char* call, std::string& error)
    {
        if (SUCCEEDED(result))
            return false;
        error = DirectInputFailure(call, result);
        return true;
    }
};

DirectInputForce::DirectInputForce(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

std::unique_ptr<DirectInputForce> DirectInputForce::Open(std::shared_ptr<InputApis> apis, const ForceDeviceInfo& device,
                                                         std::string& error)
{
    auto impl = std::make_unique<Impl>();
    impl->apis = std::move(apis);
    impl->info = device;
    GUID instance;
    std::memcpy(&instance, device.instance.data(), sizeof instance);
    std::string why;
    // Each step runs only if the previous one succeeded, and `why` names the call that failed.
    // Exclusive access is what DirectInput requires before a device plays force feedback.
    if (impl->Failed(impl->apis->createDirectInput(impl->input.Out()), "DirectInput8Create", why) ||
        impl->Failed(impl->input->CreateDevice(instance, impl->device.Out(), nullptr), "CreateDevice", why) ||
        impl->Failed(impl->device->SetDataFormat(&c_dfDIJoystick2), "SetDataFormat", why) ||
        impl->Failed(impl->device->SetCooperativeLevel(impl->apis->window, DISCL_EXCLUSIVE | DISCL_BACKGROUND),
                     "SetCooperativeLevel", why) ||
        impl->Failed(impl->device->Acquire(), "Acquire", why)) {
        error = text::Quoted(device.name) + " cannot be had for force feedback: " + why;
        return nullptr;
    }
    return std::unique_ptr<DirectInputForce>(new DirectInputForce(std::move(impl)));
}

DirectInputForce::~DirectInputForce()
{
    // Releases every effect still held before giving up the device. Release erases each entry, so
    // the loop ends.
    while (!m_impl->effects.empty())
        Release(m_impl->effects.begin()->first);
    m_impl->device->Unacquire();
}

const ForceDeviceInfo& DirectInputForce::Device() const
{
    return m_impl->info;
}

std::optional<DirectInputForce::EffectId> DirectInputForce::Create(const EffectParams& params, std::string& error)
{
    EffectRecord record(params);
    // The ComRef releases the COM effect if CreateEffect or Download fails, so a failed Create
    // leaves nothing behind and uses up no id.
    Impl::Effect created{{}, params};
    const GUID& guid = EffectGuid(params, m_impl->info.effects);
    HRESULT result = m_impl->Retried([&] {
        return m_impl->device->CreateEffect(guid, &record.effect, created.effect.Out(), nullptr);
    });
    if (m_impl->Failed(result, "CreateEffect", error))
        return std::nullopt;
    // Download puts the created effect on the device.
    if (m_impl->Failed(m_impl->Retried([&] { return created.effect->Download(); }), "Download", error))
        return std::nullopt;
    const EffectId id = m_impl->next++;
    m_impl->effects.emplace(id, std::move(created));
    return id;
}

bool DirectInputForce::Start(EffectId id, std::uint32_t iterations, std::string& error)
{
    // at() throws for an id that is not held.
    IDirectInputEffect& effect = *m_impl->effects.at(id).effect;
    return !m_impl->Failed(m_impl->Retried([&] { return effect.Start(iterations, 0); }), "Start", error);
}

bool DirectInputForce::Change(EffectId id, const EffectParams& params, std::string& error)
{
    Impl::Effect& effect = m_impl->effects.at(id);
    const DWORD parts = ChangedParts(effect.sent, params);
    // Nothing differs from what was last accepted, so the device is not called.
    if (parts == 0)
        return true;
    EffectRecord record(params);
    if (m_impl->Failed(m_impl->Retried([&] { return effect.effect->SetParameters(&record.effect, parts); }),
                       "SetParameters", error))
        return false;
    // `sent` is updated only after the device accepted the change. A failed change is therefore
    // compared against the old values and sent again in full next time.
    effect.sent = params;
    return true;
}

bool DirectInputForce::Stop(EffectId id, std::string& error)
{
    IDirectInputEffect& effect = *m_impl->effects.at(id).effect;
    return !m_impl->Failed(m_impl->Retried([&] { return effect.Stop(); }), "Stop", error);
}

void DirectInputForce::Release(EffectId id)
{
    auto it = m_impl->effects.find(id);
    // On a device that is gone these fail, and releasing is all that is left to do.
    it->second.effect->Stop();
    it->second.effect->Unload();
    m_impl->effects.erase(it);
}

bool DirectInputForce::Lost() const
{
    // True when the last call made through Retried ended with the device still slipped away.
    return m_impl->lost;
}

}  // namespace tvx
