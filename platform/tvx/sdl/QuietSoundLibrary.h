#pragma once
// ALSA's library prints its own errors on standard error ("ALSA lib pcm.c:...: Unknown PCM
// default", eight lines on a machine without a sound card) before SDL reports the failure that
// Zorbo then says in one line. SDL loads the library at run time; loading it first and giving it
// an error handler that prints nothing leaves that one line.

namespace tvx {

// Call before SDL's audio starts. Nothing happens when the library is not installed.
void QuietSoundLibrary();

}  // namespace tvx
