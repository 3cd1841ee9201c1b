/* An emulated force-feedback device on uinput that logs, field by field, everything the kernel's
 * force-feedback core hands it.
 *
 *   ffdev KIND LOG CONTROL
 *
 * KIND is one of
 *   wheel           axes X, Y, Z; periodic (sine, square, triangle, saw up and down), constant,
 *                   gain, autocentre: a wheel whose firmware plays periodic effects
 *   pad             a gamepad's axes and buttons; rumble only
 *   memless-pad     the same gamepad as the kernel's memless layer presents it: rumble and the
 *                   periodic effects that layer emulates on the motors
 *   constant-wheel  axes X, Y, Z; constant force and autocentre only
 *   pedal-wheel     the periodic wheel with a pedal on RZ that reads 255 released, 0 pressed
 *
 * CONTROL is a FIFO taking one command a line:
 *   axis CODE VALUE   moves an absolute axis (CODE as in linux/input-event-codes.h)
 *   unplug            destroys the device, as pulling its cable does
 *   plug              creates it again
 *   quit              destroys it and ends the program
 *
 * LOG gets one line per event, "<ms> <what> key=value ... us=<µs>", ms and µs since the program
 * started (CLOCK_MONOTONIC):
 *   upload id= update=0|1 type=periodic waveform= period= magnitude= offset= phase= ...
 *   upload id= update=0|1 type=rumble strong= weak= ...
 *   upload id= update=0|1 type=constant level= ...
 *   erase id=       play id= count=       stop id=       gain value=       autocenter value=
 *   plugged         unplugged         axis code= value=   (a move the control asked for)
 * Every upload line also carries direction=, length=, delay=, trigger_button=, attack_length=,
 * attack_level=, fade_length=, fade_level= (the last four for periodic and constant).
 */
#define _GNU_SOURCE
#include "labdev.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/uinput.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

static void ioctl_or_die(int fd, unsigned long request, long arg, const char *what)
{
    if (ioctl(fd, request, arg) < 0)
        die(what);
}

struct kind {
    const char *name;
    const char *product;
    unsigned short vendor, id;
    int gamepad;                 /* gamepad axes and buttons, else a wheel's; WITH_PEDAL: a wheel's and a pedal */
    const int *ff;               /* FF_* bits, ended by -1 */
};

#define WITH_PEDAL 2  /* a pedal on ABS_RZ, released at its maximum */

static const int wheel_ff[] = {FF_PERIODIC, FF_SINE, FF_SQUARE, FF_TRIANGLE, FF_SAW_UP, FF_SAW_DOWN,
                               FF_CONSTANT, FF_GAIN, FF_AUTOCENTER, -1};
static const int pad_ff[] = {FF_RUMBLE, -1};
static const int memless_ff[] = {FF_RUMBLE, FF_PERIODIC, FF_SINE, FF_SQUARE, FF_TRIANGLE, FF_SAW_UP,
                                 FF_SAW_DOWN, FF_GAIN, -1};
static const int constant_ff[] = {FF_CONSTANT, FF_AUTOCENTER, -1};

/* Vendor and product ids of no real product: SDL knows the pads for their buttons alone. */
static const struct kind kinds[] = {
    {"wheel", "Zorbo Lab Periodic Wheel", 0x1209, 0x5a01, 0, wheel_ff},
    {"pad", "Zorbo Lab Rumble Pad", 0x1209, 0x5a03, 1, pad_ff},
    {"memless-pad", "Zorbo Lab Memless Pad", 0x1209, 0x5a04, 1, memless_ff},
    {"constant-wheel", "Zorbo Lab Constant Wheel", 0x1209, 0x5a02, 0, constant_ff},
    {"pedal-wheel", "Zorbo Lab Pedal Wheel", 0x1209, 0x5a05, WITH_PEDAL, wheel_ff},
};

static const char *waveform_name(int waveform)
{
    switch (waveform) {
    case FF_SQUARE: return "square";
    case FF_TRIANGLE: return "triangle";
    case FF_SINE: return "sine";
    case FF_SAW_UP: return "saw_up";
    case FF_SAW_DOWN: return "saw_down";
    case FF_CUSTOM: return "custom";
    default: return "unknown";
    }
}

static void add_axis(int fd, int code, int min, int max, int flat)
{
    struct uinput_abs_setup abs;
    memset(&abs, 0, sizeof abs);
    abs.code = code;
    abs.absinfo.minimum = min;
    abs.absinfo.maximum = max;
    abs.absinfo.flat = flat;
    ioctl_or_die(fd, UI_SET_ABSBIT, code, "UI_SET_ABSBIT");
    ioctl_or_die(fd, UI_ABS_SETUP, (long)&abs, "UI_ABS_SETUP");
}

/* A pedal reads high while nobody presses it: it starts there. */
static void add_pedal(int fd, int code)
{
    struct uinput_abs_setup abs;
    memset(&abs, 0, sizeof abs);
    abs.code = code;
    abs.absinfo.maximum = 255;
    abs.absinfo.value = 255;
    ioctl_or_die(fd, UI_SET_ABSBIT, code, "UI_SET_ABSBIT");
    ioctl_or_die(fd, UI_ABS_SETUP, (long)&abs, "UI_ABS_SETUP");
}

static int create_device(const struct kind *kind)
{
    int fd = open("/dev/uinput", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        die("/dev/uinput");
    ioctl_or_die(fd, UI_SET_EVBIT, EV_KEY, "UI_SET_EVBIT");
    ioctl_or_die(fd, UI_SET_EVBIT, EV_ABS, "UI_SET_EVBIT");
    ioctl_or_die(fd, UI_SET_EVBIT, EV_FF, "UI_SET_EVBIT");
    if (kind->gamepad == 1) {
        static const int buttons[] = {BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR,
                                      BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
        for (size_t i = 0; i < sizeof buttons / sizeof *buttons; ++i)
            ioctl_or_die(fd, UI_SET_KEYBIT, buttons[i], "UI_SET_KEYBIT");
        add_axis(fd, ABS_X, -32768, 32767, 128);
        add_axis(fd, ABS_Y, -32768, 32767, 128);
        add_axis(fd, ABS_RX, -32768, 32767, 128);
        add_axis(fd, ABS_RY, -32768, 32767, 128);
        add_axis(fd, ABS_Z, 0, 255, 0);
        add_axis(fd, ABS_RZ, 0, 255, 0);
        add_axis(fd, ABS_HAT0X, -1, 1, 0);
        add_axis(fd, ABS_HAT0Y, -1, 1, 0);
    } else {
        for (int button = BTN_TRIGGER; button <= BTN_BASE6; ++button)
            ioctl_or_die(fd, UI_SET_KEYBIT, button, "UI_SET_KEYBIT");
        add_axis(fd, ABS_X, -32768, 32767, 0);
        add_axis(fd, ABS_Y, -32768, 32767, 0);
        add_axis(fd, ABS_Z, 0, 255, 0);
        if (kind->gamepad == WITH_PEDAL)
            add_pedal(fd, ABS_RZ);
    }
    for (const int *bit = kind->ff; *bit >= 0; ++bit)
        ioctl_or_die(fd, UI_SET_FFBIT, *bit, "UI_SET_FFBIT");

    struct uinput_setup setup;
    memset(&setup, 0, sizeof setup);
    setup.id.bustype = BUS_USB;
    setup.id.vendor = kind->vendor;
    setup.id.product = kind->id;
    setup.id.version = 0x0110;
    snprintf(setup.name, sizeof setup.name, "%s", kind->product);
    setup.ff_effects_max = 16;
    ioctl_or_die(fd, UI_DEV_SETUP, (long)&setup, "UI_DEV_SETUP");
    ioctl_or_die(fd, UI_DEV_CREATE, 0, "UI_DEV_CREATE");
    return fd;
}

static void note_effect(const char *what, const struct ff_effect *e, int update)
{
    char common[256];
    snprintf(common, sizeof common, "direction=%u length=%u delay=%u trigger_button=%u",
             e->direction, e->replay.length, e->replay.delay, e->trigger.button);
    switch (e->type) {
    case FF_PERIODIC: {
        const struct ff_periodic_effect *p = &e->u.periodic;
        note("%s id=%d update=%d type=periodic waveform=%s period=%u magnitude=%d offset=%d phase=%u %s "
             "attack_length=%u attack_level=%u fade_length=%u fade_level=%u",
             what, e->id, update, waveform_name(p->waveform), p->period, p->magnitude, p->offset, p->phase,
             common, p->envelope.attack_length, p->envelope.attack_level, p->envelope.fade_length,
             p->envelope.fade_level);
        break;
    }
    case FF_RUMBLE:
        note("%s id=%d update=%d type=rumble strong=%u weak=%u %s", what, e->id, update,
             e->u.rumble.strong_magnitude, e->u.rumble.weak_magnitude, common);
        break;
    case FF_CONSTANT: {
        const struct ff_constant_effect *c = &e->u.constant;
        note("%s id=%d update=%d type=constant level=%d %s attack_length=%u attack_level=%u fade_length=%u "
             "fade_level=%u",
             what, e->id, update, c->level, common, c->envelope.attack_length, c->envelope.attack_level,
             c->envelope.fade_length, c->envelope.fade_level);
        break;
    }
    default:
        note("%s id=%d update=%d type=%u %s", what, e->id, update, e->type, common);
        break;
    }
}

/* Answers whatever the kernel asks of the device. */
static void serve(int fd)
{
    struct input_event ev;
    while (read(fd, &ev, sizeof ev) == (ssize_t)sizeof ev) {
        if (ev.type == EV_UINPUT && ev.code == UI_FF_UPLOAD) {
            struct uinput_ff_upload up;
            memset(&up, 0, sizeof up);
            up.request_id = ev.value;
            if (ioctl(fd, UI_BEGIN_FF_UPLOAD, &up) < 0) {
                note("upload-failed errno=%d", errno);
                continue;
            }
            /* A constant force updated in place hundreds of times a second is logged without a
             * flush per line, which in the lab's virtual machine would cost more than the update
             * itself. */
            lab_log_buffered(up.effect.type == FF_CONSTANT && up.old.type != 0);
            note_effect("upload", &up.effect, up.old.type != 0);
            lab_log_buffered(0);
            up.retval = 0;
            if (ioctl(fd, UI_END_FF_UPLOAD, &up) < 0)
                note("upload-end-failed errno=%d", errno);
        } else if (ev.type == EV_UINPUT && ev.code == UI_FF_ERASE) {
            struct uinput_ff_erase erase;
            memset(&erase, 0, sizeof erase);
            erase.request_id = ev.value;
            if (ioctl(fd, UI_BEGIN_FF_ERASE, &erase) < 0) {
                note("erase-failed errno=%d", errno);
                continue;
            }
            note("erase id=%u", erase.effect_id);
            erase.retval = 0;
            ioctl(fd, UI_END_FF_ERASE, &erase);
        } else if (ev.type == EV_FF && ev.code == FF_GAIN) {
            note("gain value=%d", ev.value);
        } else if (ev.type == EV_FF && ev.code == FF_AUTOCENTER) {
            note("autocenter value=%d", ev.value);
        } else if (ev.type == EV_FF) {
            if (ev.value)
                note("play id=%u count=%d", ev.code, ev.value);
            else
                note("stop id=%u", ev.code);
        }
    }
}

static void emit(int fd, int type, int code, int value)
{
    struct input_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = type;
    ev.code = code;
    ev.value = value;
    if (write(fd, &ev, sizeof ev) != (ssize_t)sizeof ev)
        note("write-failed errno=%d", errno);
}

static const struct kind *kind;
static int device = -1;

static void unplug(void)
{
    serve(device);
    ioctl(device, UI_DEV_DESTROY);
    close(device);
    device = -1;
    note("unplugged");
}

static int command(char *line)
{
    int code, value;
    if (sscanf(line, "axis %d %d", &code, &value) == 2 && device >= 0) {
        emit(device, EV_ABS, code, value);
        emit(device, EV_SYN, SYN_REPORT, 0);
        note("axis code=%d value=%d", code, value);
    } else if (strcmp(line, "unplug") == 0 && device >= 0) {
        unplug();
    } else if (strcmp(line, "plug") == 0 && device < 0) {
        device = create_device(kind);
        note("plugged");
    } else if (strcmp(line, "quit") == 0) {
        if (device >= 0)
            unplug();
        exit(0);
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: ffdev wheel|pad|memless-pad|constant-wheel|pedal-wheel LOG CONTROL\n");
        return 2;
    }
    for (size_t i = 0; i < sizeof kinds / sizeof *kinds; ++i)
        if (strcmp(argv[1], kinds[i].name) == 0)
            kind = &kinds[i];
    if (!kind) {
        fprintf(stderr, "ffdev: no device kind \"%s\"\n", argv[1]);
        return 2;
    }
    lab_log_open(argv[2]);
    int control = lab_control_open(argv[3]);

    device = create_device(kind);
    note("plugged");
    for (;;) {
        struct pollfd fds[2] = {{control, POLLIN, 0}, {device, POLLIN, 0}};
        if (poll(fds, device >= 0 ? 2 : 1, -1) < 0 && errno != EINTR)
            die("poll");
        if (device >= 0 && (fds[1].revents & POLLIN))
            serve(device);
        if (fds[0].revents & POLLIN)
            lab_control_lines(control, command);
    }
}
