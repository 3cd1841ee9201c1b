#pragma once
// The voice mixer behind the emulated force-feedback mouse: the effects a device would play,
// rendered as mono 16-bit sound.
//
// Two threads share it. The program's thread calls everything but Render; the sound thread
// calls Render only. Each effect's parameters are published through atomics under a sequence
// counter, so Render takes a consistent copy without ever waiting for a lock, and the program
// thread never waits for Render. A change reaches the sound at the next Render call.
//
// Sound of one periodic effect: offset + level × wave(phase), where level is the magnitude
// shaped by the envelope, and level 10000 is kFullLevelAmplitude. The sum of all effects is
// clipped to 16 bits. Constant effects play, end and stop like any other but add nothing:
// a steady force would be a DC shift, which is not sound.
//
// Each waveform starts at its centre value and rises (sawtooth down falls, square starts its
// high half), so starting an effect does not click:
//   sine           sin 2πp
//   square         +1 for p < ½, −1 after
//   triangle       0 → +1 at ¼ → 0 at ½ → −1 at ¾ → 0
//   sawtooth up    0 → +1 just before ½, −1 at ½ → 0
//   sawtooth down  the negative of sawtooth up
//
// The phase advances by one period's share per sample and runs on unbroken through changes of
// period or magnitude and from one iteration to the next; only its increment changes, so the
// wave never jumps. Magnitude and offset changes glide over at most 10 ms (kGlideSamples at
// 48 kHz, as many as make 10 ms at other rates). The envelope restarts with each iteration.
//
// The same mixer also renders at a low rate in plain levels (RenderLevels) for the devices that
// play the engine as a constant force updated in place (ConstantLevels.h).

#include "tvx/DeviceBackend.h"
#include "tvx/EffectParams.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace tvx {

// Sample amplitude of level 10000: about −2.7 dBFS, leaving headroom for offsets and mixing.
inline constexpr double kFullLevelAmplitude = 24000.0;

// The value of a waveform at phase p in [0, 1), between −1 and +1.
double WaveValue(Waveform waveform, double p);

class Synth {
public:
    static constexpr int kMaxEffects = 16;
    // A full-range change of magnitude or offset takes this long (10 ms at 48 kHz).
    static constexpr int kGlideSamples = 480;

    explicit Synth(int sampleRate = 48000);
    Synth(const Synth&) = delete;
    Synth& operator=(const Synth&) = delete;

    int SampleRate() const { return m_sampleRate; }

    // Program thread. Handles are valid from Create to Destroy, as DeviceBackend promises.
    std::optional<EffectHandle> Create(const EffectParams& params, std::string& error);
    void Start(EffectHandle effect, std::uint32_t iterations);
    void Stop(EffectHandle effect);
    void Change(EffectHandle effect, const EffectParams& params);
    void Destroy(EffectHandle effect);

    // Started and neither stopped nor run to its end.
    bool IsPlaying(EffectHandle effect) const;
    // Whether any periodic effect is playing, that is whether Render may produce anything
    // but silence.
    bool Sounding() const;

    // Sound thread: the next `frames` mono samples.
    void Render(std::int16_t* out, int frames);
    // The same, for a single rendering thread in Render's place: the next `frames` values in
    // the effects' own levels (10000 = full magnitude), summed and not clipped.
    void RenderLevels(double* out, int frames);

private:
    // A copy of one effect's parameters, as Render uses them.
    struct Params {
        bool periodic = false;
        Waveform waveform = Waveform::Sine;
        std::uint32_t magnitude = 0;
        std::int32_t offset = 0;
        std::uint32_t phase = 0;
        std::uint32_t period = 1;
        std::uint32_t duration = kInfinite;
        bool hasEnvelope = false;
        Envelope envelope;
    };

    // Written by the program thread, read by the sound thread.
    struct Shared {
        std::atomic<std::uint32_t> sequence{0};  // odd while the fields below are written
        std::atomic<bool> periodic{false};
        std::atomic<int> waveform{0};
        std::atomic<std::uint32_t> magnitude{0};
        std::atomic<std::int32_t> offset{0};
        std::atomic<std::uint32_t> phase{0};
        std::atomic<std::uint32_t> period{1};
        std::atomic<std::uint32_t> duration{kInfinite};
        std::atomic<bool> hasEnvelope{false};
        std::atomic<std::uint32_t> attackLevel{0};
        std::atomic<std::uint32_t> attackTime{0};
        std::atomic<std::uint32_t> fadeLevel{0};
        std::atomic<std::uint32_t> fadeTime{0};
        // Start serial << 32 | iterations; 0 while stopped. Serials are never reused, so a
        // new start is always seen as one.
        std::atomic<std::uint64_t> play{0};
        // Written by the sound thread: the serial of the last play that ran to its end.
        std::atomic<std::uint32_t> endedSerial{0};
    };

    // The sound thread's own state of one effect.
    struct Voice {
        std::uint32_t serial = 0;
        Params params;
        double phase = 0;           // of the waveform, in periods, [0, 1)
        std::uint64_t elapsed = 0;  // samples since the start
        double magnitude = 0;       // gliding toward params.magnitude
        double offset = 0;          // gliding toward params.offset
        bool ended = false;
    };

    int SlotOf(EffectHandle effect) const;
    void Publish(Shared& shared, const EffectParams& params);
    static bool ReadParams(const Shared& shared, Params& params);
    double Level(const Voice& voice) const;
    void Mix(Voice& voice, Shared& shared, std::uint64_t play, double* mix, int frames, double scale);
    void MixAll(double* mix, int frames, double scale);

    int m_sampleRate;
    double m_glideStep;  // the most magnitude or offset move in one sample
    std::array<Shared, kMaxEffects> m_shared;
    // Program thread only: the handle in each slot, 0 for a free slot.
    std::array<EffectHandle, kMaxEffects> m_handles{};
    EffectHandle m_nextHandle = 1;
    std::uint32_t m_nextSerial = 1;
    // Sound thread only.
    std::array<Voice, kMaxEffects> m_voices;
};

}  // namespace tvx
