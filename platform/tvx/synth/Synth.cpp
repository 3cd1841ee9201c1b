/*
 * Mixes the program's effects into samples without locks. The program's thread writes each slot's
 * parameters and play word into atomics (Create, Start, Change, Stop, Destroy). The rendering
 * thread reads them in MixAll and keeps its own Voice per slot. Parameters pass through a sequence
 * lock. The play word holds a start serial in its top 32 bits and the iteration count below, with
 * 0 meaning stopped. A voice restarts when it sees a new serial and reports its end through
 * endedSerial, which IsPlaying and Sounding compare against.
 */
#include "tvx/synth/Synth.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>
#include <numbers>

namespace tvx {
namespace {

constexpr double kMaxLevel = 10000.0;
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

// The first sample after `iterations` × `duration` µs of play.
std::uint64_t EndSample(std::uint32_t duration, std::uint32_t iterations, int sampleRate)
{
    // An infinite duration or kUntilStopped never ends.
    if (duration == kInfinite || iterations == kUntilStopped)
        return kNever;
    const std::uint64_t total = std::uint64_t{duration} * iterations;  // µs, fits: < 2^64
    const std::uint64_t rate = static_cast<std::uint64_t>(sampleRate);
    // The ceiling of total × rate / 10^6, split into whole seconds and a remainder: 4001 µs at 250
    // Hz gives 0 + ceil(1.00025) = 2.
    return total / 1000000 * rate + (total % 1000000 * rate + 999999) / 1000000;
}

double Glide(double from, double to, double step)
{
    // Moves at most `step` toward `to`: from 0 toward 10000 with a step of 2500, it gives 2500.
    return from + std::clamp(to - from, -step, step);
}

// At least one sample, however low the rate.
int GlideSamples(int sampleRate)
{
    // kGlideSamples is the count at 48 kHz; at 250 Hz it is scaled by 250/48000, rounded, and
    // never below 1.
    return std::max(1, static_cast<int>(std::lround(Synth::kGlideSamples * (sampleRate / 48000.0))));
}

}  // namespace

double WaveValue(Waveform waveform, double p)
{
    switch (waveform) {
    case Waveform::Sine:
        return std::sin(2 * std::numbers::pi * p);
    case Waveform::Square:
        return p < 0.5 ? 1.0 : -1.0;
    case Waveform::Triangle:
        if (p < 0.25)
            return 4 * p;
        if (p < 0.75)
            return 2 - 4 * p;
        return 4 * p - 4;
    case Waveform::SawtoothUp:
        // Rises from 0 to 1 over the first half, jumps to -1, then rises back to 0, so every wave
        // but the square starts at 0.
        return p < 0.5 ? 2 * p : 2 * p - 2;
    case Waveform::SawtoothDown:
        return p < 0.5 ? -2 * p : 2 - 2 * p;
    }
    return 0;
}

// A full-scale change of 10000 is spread over GlideSamples samples.
Synth::Synth(int sampleRate) : m_sampleRate(sampleRate), m_glideStep(kMaxLevel / GlideSamples(sampleRate))
{
    assert(sampleRate > 0);
}

int Synth::SlotOf(EffectHandle effect) const
{
    const auto it = std::find(m_handles.begin(), m_handles.end(), effect);
    // Every handle passed in must be live; 0 marks a free slot.
    assert(effect != 0 && it != m_handles.end());
    return static_cast<int>(it - m_handles.begin());
}

std::optional<EffectHandle> Synth::Create(const EffectParams& params, std::string& error)
{
    const auto free = std::find(m_handles.begin(), m_handles.end(), 0);
    if (free == m_handles.end()) {
        error = "the sound mouse holds at most " + std::to_string(kMaxEffects) + " effects";
        return std::nullopt;
    }
    const auto slot = static_cast<std::size_t>(free - m_handles.begin());
    // The slot starts stopped and plays only after Start.
    m_shared[slot].play.store(0, std::memory_order_release);
    Publish(m_shared[slot], params);
    *free = m_nextHandle++;
    return *free;
}

void Synth::Start(EffectHandle effect, std::uint32_t iterations)
{
    const std::uint64_t serial = m_nextSerial++;
    // A serial of 0 would read as stopped, so it is skipped.
    if (m_nextSerial == 0)
        m_nextSerial = 1;
    // Serial 3 with 2 iterations stores 3 << 32 | 2; a restart of the same effect gets a new
    // serial, which the voice takes as a fresh start.
    m_shared[static_cast<std::size_t>(SlotOf(effect))].play.store(serial << 32 | iterations, std::memory_order_release);
}

void Synth::Stop(EffectHandle effect)
{
    m_shared[static_cast<std::size_t>(SlotOf(effect))].play.store(0, std::memory_order_release);
}

void Synth::Change(EffectHandle effect, const EffectParams& params)
{
    Publish(m_shared[static_cast<std::size_t>(SlotOf(effect))], params);
}

void Synth::Destroy(EffectHandle effect)
{
    const auto slot = static_cast<std::size_t>(SlotOf(effect));
    m_shared[slot].play.store(0, std::memory_order_release);
    // The voice is left as it is; the next Start's new serial rebuilds it.
    m_handles[slot] = 0;
}

bool Synth::IsPlaying(EffectHandle effect) const
{
    const Shared& shared = m_shared[static_cast<std::size_t>(SlotOf(effect))];
    const auto serial = static_cast<std::uint32_t>(shared.play.load(std::memory_order_acquire) >> 32);
    // Playing means started and not yet ended for this start; after a restart, the old endedSerial
    // no longer matches.
    return serial != 0 && shared.endedSerial.load(std::memory_order_acquire) != serial;
}

bool Synth::Sounding() const
{
    for (std::size_t slot = 0; slot < m_handles.size(); ++slot) {
        // Only periodic effects count, since Mix adds nothing for constant ones.
        if (m_handles[slot] != 0 && m_shared[slot].periodic.load(std::memory_order_relaxed) &&
            IsPlaying(m_handles[slot]))
            return true;
    }
    return false;
}

// A sequence lock: the writer makes the counter odd, writes, and makes it even again; a reader
// keeps its copy only if the counter was even and unchanged around it.
void Synth::Publish(Shared& shared, const EffectParams& params)
{
    const std::uint32_t sequence = shared.sequence.load(std::memory_order_relaxed);
    shared.sequence.store(sequence + 1, std::memory_order_relaxed);
    // The fence keeps the odd counter ahead of the field stores, so a reader that sees any new
    // field also sees the counter change.
    std::atomic_thread_fence(std::memory_order_release);

    constexpr auto relaxed = std::memory_order_relaxed;
    const std::optional<Envelope>* envelope = nullptr;
    if (const auto* p = std::get_if<PeriodicParams>(&params)) {
        shared.periodic.store(true, relaxed);
        shared.waveform.store(static_cast<int>(p->waveform), relaxed);
        shared.magnitude.store(p->magnitude, relaxed);
        shared.offset.store(p->offset, relaxed);
        shared.phase.store(p->phase, relaxed);
        // A period of 0 becomes 1, so the phase increment in Mix never divides by 0.
        shared.period.store(std::max<std::uint32_t>(p->period, 1), relaxed);
        shared.duration.store(p->duration, relaxed);
        envelope = &p->envelope;
    } else {
        // Anything not periodic is read as constant: only its duration and envelope are stored,
        // and the wave fields keep their old values.
        const auto& c = std::get<ConstantParams>(params);
        shared.periodic.store(false, relaxed);
        shared.duration.store(c.duration, relaxed);
        envelope = &c.envelope;
    }
    // With no envelope, a default Envelope is stored alongside hasEnvelope false.
    const Envelope e = envelope->value_or(Envelope{});
    shared.hasEnvelope.store(envelope->has_value(), relaxed);
    shared.attackLevel.store(e.attackLevel, relaxed);
    shared.attackTime.store(e.attackTime, relaxed);
    shared.fadeLevel.store(e.fadeLevel, relaxed);
    shared.fadeTime.store(e.fadeTime, relaxed);

    // Even again, so readers may keep a copy taken from now on.
    shared.sequence.store(sequence + 2, std::memory_order_release);
}

bool Synth::ReadParams(const Shared& shared, Params& params)
{
    constexpr auto relaxed = std::memory_order_relaxed;
    // The writer holds the counter odd for a few stores only; after a few tries the caller
    // goes on with its previous copy rather than wait.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::uint32_t before = shared.sequence.load(std::memory_order_acquire);
        // Odd: a write is under way, so this try is spent.
        if (before & 1)
            continue;
        Params p;
        p.periodic = shared.periodic.load(relaxed);
        p.waveform = static_cast<Waveform>(shared.waveform.load(relaxed));
        p.magnitude = shared.magnitude.load(relaxed);
        p.offset = shared.offset.load(relaxed);
        p.phase = shared.phase.load(relaxed);
        p.period = shared.period.load(relaxed);
        p.duration = shared.duration.load(relaxed);
        p.hasEnvelope = shared.hasEnvelope.load(relaxed);
        p.envelope.attackLevel = shared.attackLevel.load(relaxed);
        p.envelope.attackTime = shared.attackTime.load(relaxed);
        p.envelope.fadeLevel = shared.fadeLevel.load(relaxed);
        p.envelope.fadeTime = shared.fadeTime.load(relaxed);
        // The fence keeps the field loads before the second counter load; a changed counter means
        // a write overlapped, and the copy is dropped.
        std::atomic_thread_fence(std::memory_order_acquire);
        if (shared.sequence.load(relaxed) == before) {
            params = p;
            return true;
        }
    }
    // After eight failed tries, `params` is left as it was.
    return false;
}

double Synth::Level(const Voice& voice) const
{
    const Params& p = voice.params;
    double level = voice.magnitude;
    if (!p.hasEnvelope)
        return level;
    // Samples to µs: at 250 Hz, 10 samples make 40000 µs.
    const double elapsed = static_cast<double>(voice.elapsed) * 1e6 / m_sampleRate;
    const bool bounded = p.duration != kInfinite && p.duration > 0;
    // A bounded play's envelope starts over with each iteration.
    const double t = bounded ? std::fmod(elapsed, p.duration) : elapsed;
    const Envelope& e = p.envelope;
    if (e.attackTime > 0 && t < e.attackTime)
        level = e.attackLevel + (level - e.attackLevel) * t / e.attackTime;
    if (bounded && e.fadeTime > 0) {
        const double fadeStart = static_cast<double>(p.duration) - e.fadeTime;
        // With a duration of 1000000 µs and a fadeTime of 200000 µs, the fade starts at 800000; at
        // 900000 the level is halfway to fadeLevel.
        if (t > fadeStart)
            level += (e.fadeLevel - level) * std::min(1.0, (t - fadeStart) / e.fadeTime);
    }
    return level;
}

void Synth::Mix(Voice& voice, Shared& shared, std::uint64_t play, double* mix, int frames, double scale)
{
    const auto serial = static_cast<std::uint32_t>(play >> 32);
    const auto iterations = static_cast<std::uint32_t>(play);
    // A new serial is a new start: the voice is rebuilt from fresh parameters, with its magnitude
    // set at once instead of glided.
    if (serial != voice.serial) {
        Params params;
        if (!ReadParams(shared, params))
            return;  // starts at the next call
        voice = Voice{serial, params};
        voice.magnitude = params.magnitude;
    } else {
        // A failed read keeps the last copy, and the voice plays on with it.
        ReadParams(shared, voice.params);
    }
    // An ended voice stays silent until a new start.
    if (voice.ended)
        return;

    const Params& p = voice.params;
    const std::uint64_t end = EndSample(p.duration, iterations, m_sampleRate);
    // A period of 50000 µs at 250 Hz advances 0.08 of a cycle per sample.
    const double increment = 1e6 / (static_cast<double>(p.period) * m_sampleRate);
    // The phase is in hundredths of a degree: 9000 gives a quarter cycle.
    const double phaseOffset = p.phase / 36000.0;
    for (int i = 0; i < frames; ++i) {
        // Samples from `end` on are not mixed.
        if (voice.elapsed >= end) {
            voice.ended = true;
            shared.endedSerial.store(serial, std::memory_order_release);
            return;
        }
        // Constant effects only advance time and add nothing.
        if (p.periodic) {
            voice.magnitude = Glide(voice.magnitude, p.magnitude, m_glideStep);
            voice.offset = Glide(voice.offset, p.offset, m_glideStep);
            double at = voice.phase + phaseOffset;
            at -= std::floor(at);
            mix[i] += (voice.offset + Level(voice) * WaveValue(p.waveform, at)) * scale;
            voice.phase += increment;
            // The phase is kept in [0, 1) so that it keeps its precision over long plays.
            voice.phase -= std::floor(voice.phase);
        }
        ++voice.elapsed;
    }
}

void Synth::MixAll(double* mix, int frames, double scale)
{
    // Cleared first, because Mix adds into it.
    std::fill_n(mix, frames, 0.0);
    for (std::size_t slot = 0; slot < m_shared.size(); ++slot) {
        const std::uint64_t play = m_shared[slot].play.load(std::memory_order_acquire);
        // Stopped slots skip Mix, so their voices keep the state of their last play until a new
        // serial.
        if (play != 0)
            Mix(m_voices[slot], m_shared[slot], play, mix, frames, scale);
    }
}

void Synth::Render(std::int16_t* out, int frames)
{
    // Mixed in chunks, so the buffer stays a fixed size on the stack.
    constexpr int kChunk = 256;
    double mix[kChunk];
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        MixAll(mix, n, kFullLevelAmplitude / kMaxLevel);
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -32768.0, 32767.0)));
        out += n;
        frames -= n;
    }
}

void Synth::RenderLevels(double* out, int frames)
{
    // Raw levels, 10000 for full magnitude and unclipped; ConstantLevels scales and clips them.
    MixAll(out, frames, 1.0);
}

}  // namespace tvx
