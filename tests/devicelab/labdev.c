/* The log and the control FIFO of the lab's emulators: see labdev.h. */
#define _GNU_SOURCE
#include "labdev.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

static FILE *logfile;
static struct timespec started;
static pthread_mutex_t log_lock = PTHREAD_MUTEX_INITIALIZER;
static long long flushed_us;
static int buffered;

void lab_log_open(const char *path)
{
    /* The start time is set first, because lab_now_us and the note below both measure from it. */
    clock_gettime(CLOCK_MONOTONIC, &started);
    logfile = fopen(path, "w");
    if (!logfile)
        die(path);
    /* Where the log's clock starts on CLOCK_MONOTONIC, for lining it up with other programs'. */
    note("clock monotonic_ns=%lld", started.tv_sec * 1000000000LL + started.tv_nsec);
}

long long lab_now_us(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    /* The nanosecond difference may be negative and is then carried by the seconds. For example,
       started at 1.9 s and now at 2.1 s gives 1 × 1000000 − 800000 = 200000 µs. */
    return (now.tv_sec - started.tv_sec) * 1000000LL + (now.tv_nsec - started.tv_nsec) / 1000;
}

void lab_log_buffered(int on)
{
    buffered = on;
}

void note(const char *format, ...)
{
    /* The time is read before taking the lock, so a thread that waits for the lock can write an
       earlier time after a later one. */
    long long us = lab_now_us();
    pthread_mutex_lock(&log_lock);
    fprintf(logfile, "%lld ", us / 1000);
    va_list args;
    va_start(args, format);
    vfprintf(logfile, format, args);
    va_end(args);
    fprintf(logfile, " us=%lld\n", us);
    /* While buffered, a line reaches the file only when a later note comes at least 100 ms after
       the last flush, or at exit. */
    if (!buffered || us - flushed_us >= 100000) {
        fflush(logfile);
        flushed_us = us;
    }
    pthread_mutex_unlock(&log_lock);
}

void die(const char *what)
{
    fprintf(stderr, "%s: %s: %s\n", program_invocation_short_name, what, strerror(errno));
    exit(1);
}

const char *hex_bytes(const unsigned char *data, size_t size, char *out, size_t room)
{
    size_t used = 0;
    out[0] = 0;
    /* Each entry needs at most three characters plus the NUL. With room 10, "aa,bb,cc" fits, and a
       fourth byte is dropped. */
    for (size_t i = 0; i < size && used + 4 < room; ++i)
        used += (size_t)snprintf(out + used, room - used, i ? ",%02x" : "%02x", data[i]);
    return out;
}

int lab_control_open(const char *path)
{
    if (mkfifo(path, 0600) < 0 && errno != EEXIST)
        die(path);
    /* Holding the write end too means that writers closing never give end of file or POLLHUP. */
    int fd = open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC);  /* RDWR: never at end of file */
    if (fd < 0)
        die(path);
    signal(SIGPIPE, SIG_IGN);
    return fd;
}

int lab_control_lines(int fd, int (*handle)(char *line))
{
    static char pending[4096];
    static size_t have;
    /* The buffer is static, so a partial line waits here for the rest of it in the next call. */
    ssize_t n = read(fd, pending + have, sizeof pending - 1 - have);
    if (n <= 0)
        return 0;
    have += (size_t)n;
    int result = 0;
    char *end;
    while ((end = memchr(pending, '\n', have)) != NULL) {
        *end = 0;
        result |= handle(pending);
        size_t used = (size_t)(end - pending) + 1;
        memmove(pending, pending + used, have - used);
        have -= used;
    }
    if (have == sizeof pending - 1)
        have = 0;  /* a line longer than any command: drop it */
    return result;
}
