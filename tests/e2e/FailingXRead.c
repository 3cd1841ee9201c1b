// Preloaded into zorbo by the end-to-end test: with FAILING_X_READ=N the Nth read from an X
// server's socket fails with ENOMEM, as when memory runs out while Xlib reads a reply or an
// event. Other sockets and files read as usual.

#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/un.h>

// An X server's local socket, in the file system or (Linux) the abstract namespace.
static int ToXServer(int fd)
{
    struct sockaddr_un peer;
    socklen_t length = sizeof peer;
    memset(&peer, 0, sizeof peer);
    if (getpeername(fd, (struct sockaddr*)&peer, &length) != 0 || peer.sun_family != AF_UNIX)
        return 0;
    const char* path = peer.sun_path[0] ? peer.sun_path : peer.sun_path + 1;
    return memmem(path, sizeof peer.sun_path - (size_t)(path - peer.sun_path), ".X11-unix/", 10) != NULL;
}

static ssize_t (*g_recvmsg)(int, struct msghdr*, int);
static long g_left;  // reads from X to go before the failing one; 0 when none fails

__attribute__((constructor)) static void Load(void)
{
    void* next = dlsym(RTLD_NEXT, "recvmsg");
    memcpy(&g_recvmsg, &next, sizeof g_recvmsg);  // as POSIX has it: C converts no data pointer to a function
    const char* n = getenv("FAILING_X_READ");
    g_left = n ? atol(n) : 0;
}

ssize_t recvmsg(int fd, struct msghdr* message, int flags)
{
    if (__atomic_load_n(&g_left, __ATOMIC_SEQ_CST) > 0 && ToXServer(fd) &&
        __atomic_sub_fetch(&g_left, 1, __ATOMIC_SEQ_CST) == 0) {
        errno = ENOMEM;
        return -1;
    }
    return g_recvmsg(fd, message, flags);
}
