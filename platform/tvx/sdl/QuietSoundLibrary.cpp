#include "tvx/sdl/QuietSoundLibrary.h"

#include <dlfcn.h>

namespace tvx {
namespace {

// The library's error handler: where the error arose and a printf format for the message.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler);

void Discard(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundLibrary()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // Kept loaded for good: SDL's own dlopen of the same name finds this very copy, handler set.
    void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return;
    if (auto set = reinterpret_cast<SetErrorHandler>(::dlsym(library, "snd_lib_error_set_handler")))
        set(Discard);
}

}  // namespace tvx
