/* A stand-in for a racing game's own force feedback on the wheel Zorbo plays the engine on: one
 * constant force, uploaded and played as a game holds the wheel against a turn, for as long as
 * the game runs. It never touches the gain or the autocentre: those are the user's.
 *
 *   standin-game NODE|NAME [LEVEL]
 *
 * NODE is an event node (/dev/input/eventN); NAME picks the first node whose device name holds
 * it and that offers constant force, waiting up to 5 s for one to appear. LEVEL is the force's
 * level, -32768..32767 (8192 unless given), played along direction 0x4000 (a force to the
 * side), with an infinite length.
 *
 * It prints "holding effect ID level LEVEL on NODE" once the force plays, then holds until
 * SIGTERM or SIGINT (or, when its standard input is a pipe, a FIFO or a terminal, until that
 * closes), stops and erases its effect, prints "stopped" and exits 0. A device that refuses
 * any of it: one line on standard error, exit 1.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/input.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

#define BITS_PER_LONG (8 * sizeof(long))
#define HAS_BIT(bits, n) ((bits)[(n) / BITS_PER_LONG] >> ((n) % BITS_PER_LONG) & 1)

static void fail(const char *what)
{
    fprintf(stderr, "standin-game: %s: %s\n", what, strerror(errno));
    exit(1);
}

static int offers_constant(int fd)
{
    unsigned long ff[(FF_MAX + BITS_PER_LONG) / BITS_PER_LONG] = {0};
    return ioctl(fd, EVIOCGBIT(EV_FF, sizeof ff), ff) >= 0 && HAS_BIT(ff, FF_CONSTANT);
}

/* The first /dev/input/event* named with NAME that offers constant force, its path in PATH. */
static int find_node(const char *name, char *path, size_t size)
{
    for (int tries = 0; tries < 50; ++tries) {
        DIR *dir = opendir("/dev/input");
        struct dirent *entry;
        while (dir && (entry = readdir(dir)) != NULL) {
            if (strncmp(entry->d_name, "event", 5) != 0)
                continue;
            snprintf(path, size, "/dev/input/%s", entry->d_name);
            int fd = open(path, O_RDWR | O_CLOEXEC);
            char device[256] = "";
            if (fd >= 0 && ioctl(fd, EVIOCGNAME(sizeof device - 1), device) >= 0 && strstr(device, name) &&
                offers_constant(fd)) {
                closedir(dir);
                return fd;
            }
            if (fd >= 0)
                close(fd);
        }
        if (dir)
            closedir(dir);
        usleep(100000);
    }
    fprintf(stderr, "standin-game: no event node named \"%s\" offers constant force\n", name);
    exit(1);
}

static int watches_stdin(void)
{
    struct stat st;
    return fstat(0, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || isatty(0));
}

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        fprintf(stderr, "usage: standin-game NODE|NAME [LEVEL]\n");
        return 2;
    }
    char *end = NULL;
    long level = argc == 3 ? strtol(argv[2], &end, 10) : 8192;
    if ((argc == 3 && (*end || end == argv[2])) || level < -32768 || level > 32767) {
        fprintf(stderr, "standin-game: the level is -32768..32767, not \"%s\"\n", argv[2]);
        return 2;
    }

    /* Signals arrive through a descriptor, so that the effect is stopped and erased outside any
     * handler, whatever the program was doing. */
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigprocmask(SIG_BLOCK, &signals, NULL);
    int sfd = signalfd(-1, &signals, SFD_CLOEXEC);
    if (sfd < 0)
        fail("signalfd");

    char path[300];
    int fd;
    if (argv[1][0] == '/') {
        snprintf(path, sizeof path, "%s", argv[1]);
        fd = open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0)
            fail(path);
        if (!offers_constant(fd)) {
            fprintf(stderr, "standin-game: %s offers no constant force\n", path);
            return 1;
        }
    } else {
        fd = find_node(argv[1], path, sizeof path);
    }

    struct ff_effect effect;
    memset(&effect, 0, sizeof effect);
    effect.type = FF_CONSTANT;
    effect.id = -1;
    effect.direction = 0x4000;
    effect.replay.length = 0;  /* infinite */
    effect.u.constant.level = (short)level;
    if (ioctl(fd, EVIOCSFF, &effect) < 0)
        fail("uploading the constant force");
    struct input_event play = {.type = EV_FF, .code = (unsigned short)effect.id, .value = 1};
    if (write(fd, &play, sizeof play) != sizeof play)
        fail("playing the constant force");
    printf("holding effect %d level %ld on %s\n", effect.id, level, path);
    fflush(stdout);

    struct pollfd fds[2] = {{sfd, POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        int ready = poll(fds, watches_stdin() ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR)
            fail("poll");
        if (fds[0].revents & POLLIN)
            break;
        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            if (read(0, buffer, sizeof buffer) <= 0)
                break;
        }
    }

    play.value = 0;
    if (write(fd, &play, sizeof play) != sizeof play)
        fail("stopping the constant force");
    if (ioctl(fd, EVIOCRMFF, effect.id) < 0)
        fail("erasing the constant force");
    close(fd);
    printf("stopped\n");
    return 0;
}
