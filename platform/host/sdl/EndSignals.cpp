#include "host/sdl/EndSignals.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

volatile std::sig_atomic_t g_requested = 0;
int g_pipe[2] = {-1, -1};

void OnEndSignal(int)
{
    const int saved = errno;
    g_requested = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &byte, 1);  // a full pipe wakes the reader already
    errno = saved;
}

}  // namespace

void EndSignals::Install()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        g_pipe[0] = g_pipe[1] = -1;
    // An X server that goes away while a request is being written would end the program by
    // SIGPIPE before its loss is noticed; ignored, the write fails and the lost display is said
    // and the device released as on any other loss.
    ::signal(SIGPIPE, SIG_IGN);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

bool EndSignals::Requested()
{
    return g_requested != 0;
}

int EndSignals::WakeFd()
{
    return g_pipe[0];
}

void EndSignals::Drain()
{
    char bytes[64];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

}  // namespace host
