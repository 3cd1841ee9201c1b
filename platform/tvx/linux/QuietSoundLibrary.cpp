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
    // Once, whichever thread comes first.
    static const bool done = [] {
        // Kept loaded for good: SDL's own dlopen of the same name finds this very copy, handler set.
        void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        if (auto set = reinterpret_cast<SetErrorHandler>(::dlsym(library, "snd_lib_error_set_handler")))
            set(Discard);
        return true;
    }();
    (void)done;
}

}  // namespace tvx
