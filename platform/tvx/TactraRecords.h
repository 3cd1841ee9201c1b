#pragma once
// The records and constants of the force-feedback class library's interface.

#include "win/WinTypes.h"

#include <cstddef>
#include <cstdint>

// A number passed as TAV_UNCHANGED to CTavPeriodic::ChangeParameters leaves that parameter as it is.
inline constexpr DWORD TAV_UNCHANGED = 0x80000000;

// Start's repeat count for an effect that plays until it is stopped or destroyed.
inline constexpr DWORD TAV_UNTIL_STOPPED = 0x80000000;

// A duration with no end.
inline constexpr DWORD TAV_INFINITE = 0xFFFFFFFF;

// Effect types, as TACTRA_EFFECT::dwEffectType reports them.
inline constexpr DWORD TAV_EFFECT_PERIODIC = 1;
inline constexpr DWORD TAV_EFFECT_CONSTANT = 2;

// Waveforms, as TACTRA_EFFECT::dwWaveform reports them for periodic effects.
inline constexpr DWORD TAV_WAVE_SINE = 1;
inline constexpr DWORD TAV_WAVE_SQUARE = 2;
inline constexpr DWORD TAV_WAVE_TRIANGLE = 3;
inline constexpr DWORD TAV_WAVE_SAWTOOTH_UP = 4;
inline constexpr DWORD TAV_WAVE_SAWTOOTH_DOWN = 5;

// TACTRA_EFFECT::dwFlags: the envelope field holds the effect's envelope.
inline constexpr DWORD TAV_EFFECT_HAS_ENVELOPE = 0x1;

// Levels are 0..10000; times are microseconds.
struct TACTRA_ENVELOPE {
    DWORD dwSize;  // sizeof(TACTRA_ENVELOPE)
    DWORD dwAttackLevel;
    DWORD dwAttackTime;
    DWORD dwFadeLevel;
    DWORD dwFadeTime;
};
static_assert(sizeof(TACTRA_ENVELOPE) == 20);

// An envelope pointer with all bits set leaves the envelope as it is.
inline TACTRA_ENVELOPE* const TAV_ENVELOPE_UNCHANGED =
    reinterpret_cast<TACTRA_ENVELOPE*>(~std::uintptr_t{0});

// The periodic block a periodic effect's TACTRA_EFFECT points to.
struct TACTRA_PERIODIC {
    DWORD dwMagnitude;  // 0..10000
    LONG lOffset;       // -10000..10000
    DWORD dwPhase;      // 0..35999, hundredths of a degree
    DWORD dwPeriod;     // microseconds
};
static_assert(sizeof(TACTRA_PERIODIC) == 16);

// The block a constant effect's TACTRA_EFFECT points to.
struct TACTRA_CONSTANT {
    LONG lMagnitude;  // -10000..10000
};

struct TACTRA_EFFECT {
    DWORD dwSize;                 // sizeof(TACTRA_EFFECT)
    DWORD dwEffectType;           // TAV_EFFECT_PERIODIC or TAV_EFFECT_CONSTANT
    DWORD dwWaveform;             // TAV_WAVE_*, 0 for a constant effect
    DWORD dwDuration;             // microseconds, or TAV_INFINITE
    DWORD dwGain;                 // 0..10000; always 10000 for now
    DWORD dwStartDelay;           // microseconds; always 0 for now
    DWORD dwFlags;                // TAV_EFFECT_HAS_ENVELOPE
    DWORD cbTypeSpecificParams;   // the size of the block lpvTypeSpecificParams points to
    TACTRA_ENVELOPE envelope;     // valid with TAV_EFFECT_HAS_ENVELOPE
    DWORD dwReserved[3];
    // Owned by the library and valid until the effect is changed or destroyed.
    void* lpvTypeSpecificParams;
};
static_assert(sizeof(TACTRA_EFFECT) == 72);
static_assert(offsetof(TACTRA_EFFECT, lpvTypeSpecificParams) == 64);
