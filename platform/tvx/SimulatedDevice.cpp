/*
 * Implements a DeviceBackend whose effects live in a SimulatedDeviceState shared with the test,
 * and appends a text line to calls for each request, whether it succeeds or fails. Each operation
 * reads the state's faults at the moment it runs, so a test can switch a fault on between calls.
 * SimulatedDeviceFactory captures the state, and Describe produces the text that the create and
 * change lines carry.
 */
#include "tvx/SimulatedDevice.h"

namespace tvx {
namespace {

std::string DurationText(std::uint32_t duration)
{
    // kInfinite prints as the word, any other duration as its number.
    return duration == kInfinite ? "infinite" : std::to_string(duration);
}

std::string EnvelopeText(const std::optional<Envelope>& envelope)
{
    // No envelope adds nothing; otherwise a leading space and attack level, attack time, fade
    // level and fade time follow, as in " envelope=0,0,10000,200".
    if (!envelope)
        return "";
    return " envelope=" + std::to_string(envelope->attackLevel) + "," + std::to_string(envelope->attackTime) +
           "," + std::to_string(envelope->fadeLevel) + "," + std::to_string(envelope->fadeTime);
}

}  // namespace

std::string Describe(const EffectParams& params)
{
    if (const auto* p = std::get_if<PeriodicParams>(&params)) {
        return std::string("periodic ") + WaveformName(p->waveform) + " magnitude=" + std::to_string(p->magnitude) +
               " offset=" + std::to_string(p->offset) + " phase=" + std::to_string(p->phase) +
               " period=" + std::to_string(p->period) + " duration=" + DurationText(p->duration) +
               EnvelopeText(p->envelope);
    }
    // Anything that is not periodic is taken as constant; std::get throws std::bad_variant_access
    // if the variant holds some other alternative.
    const auto& c = std::get<ConstantParams>(params);
    return "constant magnitude=" + std::to_string(c.magnitude) + " duration=" + DurationText(c.duration) +
           EnvelopeText(c.envelope);
}

SimulatedDevice::SimulatedDevice(std::shared_ptr<SimulatedDeviceState> state) : m_state(std::move(state))
{
    // Only a joystick-kind device gets a joystick interface; for other kinds DirectInputDevice
    // returns null.
    if (m_state->kind == TAV_DEVICE_JOYSTICK)
        m_joystick = std::make_unique<dinput::SimulatedJoystick>(m_state->joystick);
    // opened counts every device made on this state; released goes back to false, so a second
    // device reads as open.
    ++m_state->opened;
    m_state->released = false;
}

SimulatedDevice::~SimulatedDevice()
{
    // A released device keeps no uploaded effects, so a test can check that none outlive it.
    m_state->effects.clear();
    m_state->released = true;
    m_state->calls.push_back("release");
}

std::optional<EffectHandle> SimulatedDevice::CreateEffect(const EffectParams& params, std::string& error)
{
    // A failed create still records a line and leaves the handle counter as it was.
    if (m_state->faults.createEffect) {
        m_state->calls.push_back("create failed");
        error = "simulated effect creation fault";
        return std::nullopt;
    }
    // Handles start at 1 for each device and are not reused within it.
    EffectHandle handle = m_nextHandle++;
    m_state->effects[handle] = SimulatedEffect{params};
    m_state->calls.push_back("create " + std::to_string(handle) + " " + Describe(params));
    return handle;
}

bool SimulatedDevice::StartEffect(EffectHandle effect, std::uint32_t iterations, std::string& error)
{
    std::string count = iterations == kUntilStopped ? "until-stopped" : std::to_string(iterations);
    if (m_state->faults.startEffect) {
        m_state->calls.push_back("start " + std::to_string(effect) + " failed");
        error = "simulated start fault";
        return false;
    }
    // at() throws std::out_of_range for a handle that is not uploaded; the same holds in
    // StopEffect and ChangeEffect.
    SimulatedEffect& e = m_state->effects.at(effect);
    e.playing = true;
    e.iterations = iterations;
    m_state->calls.push_back("start " + std::to_string(effect) + " iterations=" + count);
    return true;
}

void SimulatedDevice::StopEffect(EffectHandle effect)
{
    m_state->effects.at(effect).playing = false;
    m_state->calls.push_back("stop " + std::to_string(effect));
}

bool SimulatedDevice::ChangeEffect(EffectHandle effect, const EffectParams& params, std::string& error)
{
    if (m_state->faults.changeEffect) {
        m_state->calls.push_back("change " + std::to_string(effect) + " failed");
        error = "simulated change fault";
        return false;
    }
    m_state->effects.at(effect).params = params;
    m_state->calls.push_back("change " + std::to_string(effect) + " " + Describe(params));
    return true;
}

void SimulatedDevice::DestroyEffect(EffectHandle effect)
{
    // Erasing an unknown handle does nothing, but the call is still recorded.
    m_state->effects.erase(effect);
    m_state->calls.push_back("destroy " + std::to_string(effect));
}

DeviceFactory SimulatedDeviceFactory(std::shared_ptr<SimulatedDeviceState> state)
{
    // The lambda holds its own shared_ptr, so the state lives as long as the factory or any device
    // it opened; the createDevice fault is read at each open.
    return [state](std::string& why) -> std::unique_ptr<DeviceBackend> {
        if (state->faults.createDevice) {
            why = "simulated device creation fault";
            return nullptr;
        }
        return std::make_unique<SimulatedDevice>(state);
    };
}

}  // namespace tvx
