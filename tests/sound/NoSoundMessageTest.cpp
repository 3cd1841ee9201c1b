// The one line said without a sound device, whatever SDL's reason ends in.

#include "tvx/sdl/SoundMouse.h"

#include <gtest/gtest.h>

namespace {

TEST(NoSoundMessage, TheReasonEndsWhereTheLineGoesOn)
{
    // On Windows SDL's reason is the system's own sentence (FormatMessage), full stop and all.
    const struct {
        const char* why;
        const char* said;
    } cases[] = {
        {"WASAPI can't find requested audio endpoint: Element not found.",
         "no sound: WASAPI can't find requested audio endpoint: Element not found; the engine runs silently"},
        {"DirectSoundCreate: No audio device.\r\n", "no sound: DirectSoundCreate: No audio device; the engine runs silently"},
        {"Audio target 'pulse' not available", "no sound: Audio target 'pulse' not available; the engine runs silently"},
        {"Element not found. ", "no sound: Element not found; the engine runs silently"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tvx::NoSoundMessage(c.why), c.said) << c.why;
}

}  // namespace
