// Windows has no X server beneath SDL: each question the host asks of X answers "not on X",
// and the host uses SDL's own windows, surfaces, pointer and wait, as on any display but X.

#include "host/x11/X11Connection.h"
#include "host/x11/X11Desktop.h"
#include "host/x11/X11Images.h"
#include "host/x11/X11Pointer.h"

namespace host {

std::unique_ptr<X11Pointer> X11Pointer::Open() { return nullptr; }
X11Pointer::~X11Pointer() = default;
std::optional<Point> X11Pointer::Query(unsigned int&) const { return std::nullopt; }
int X11Pointer::Depth() const { return 0; }
std::string X11Pointer::Resources() const { return {}; }

std::unique_ptr<X11Images> X11Images::Open(void*) { return nullptr; }
X11Images::~X11Images() = default;
bool X11Images::Put(unsigned long, int, int, const Image&, const std::vector<Rect>&) { return false; }
void X11Images::Forget(unsigned long) {}
void X11Images::Answered(unsigned int) {}

void InstallX11ErrorHandlers(std::function<void(const std::string&)>, std::function<bool(unsigned long)>) {}
std::string WhyX11CannotConnect() { return {}; }
unsigned long X11NextRequest(void*) { return 0; }
bool XEventsMayWait(void*, unsigned long) { return false; }
bool X11EventsWaiting(void*) { return false; }
X11Wake WaitOnX11(void*, int, const std::uint64_t*) { return {}; }
bool X11WindowOf(SDL_Window*, void*&, unsigned long&) { return false; }
unsigned long DestroyedX11Window(const SDL_Event&) { return 0; }
int X11ConnectionFd(void*) { return -1; }

void PrepareX11Window(void*, unsigned long, WindowRole::Kind, unsigned long, std::uint32_t) {}
std::vector<long> X11IconData(const std::vector<Image>&) { return {}; }
void SetX11Icon(void*, unsigned long, const std::vector<long>&) {}
void SetX11StartupId(void*, unsigned long, const std::string&) {}
void EndX11Startup(void*, const std::string&) {}

}  // namespace host
