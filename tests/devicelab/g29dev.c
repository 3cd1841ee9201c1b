/* An emulated Logitech G29 or G27 racing wheel: a USB HID gadget (configfs, usb_f_hid) on the
 * dummy host controller, so that the kernel's own hid-logitech driver (lg4ff) binds to it as to
 * the real wheel; lg4ff refuses HID devices that are not USB. It logs every output report the
 * driver sends, raw and decoded.
 *
 *   g29dev g29|g27 LOG CONTROL
 *
 * g29  046d:c24f, bcdDevice 0x1350: a G29 in its native mode, so lg4ff switches no mode.
 *      12-byte input report: hat, 25 buttons, wheel X 0..65535, pedals Y (gas), Z (brake),
 *      RZ (clutch) 0..255 at bytes 6..8, three vendor bytes.
 * g27  046d:c29b, bcdDevice 0x1230: a G27 in its native mode. 11-byte input report: hat,
 *      22 buttons, wheel X 0..16383 (14 bits), the same pedals at bytes 5..7, three vendor bytes.
 * The pedals read 255 released and 0 pressed to the floor, as on the real wheels: SDL's axis 1
 * (ABS_Y, the gas pedal) is then 32767 released and -32768 pressed. The wheel starts centred.
 * Both have one 7-byte vendor output report, which usbhid sends on the interrupt OUT endpoint
 * (usb_f_hid stalls SET_REPORT when it has one, so every report must come that way).
 *
 * CONTROL is a FIFO taking one command a line:
 *   axis CODE VALUE   sets an axis (ABS_X 0, ABS_Y 1, ABS_Z 2, ABS_RZ 5) in the input report
 *   button N 0|1      releases or presses button N (1-based)
 *   unplug            unbinds the gadget from its UDC, as pulling the cable does
 *   plug              binds it again
 *   mark TEXT         writes TEXT to the log: the scenario's own landmarks
 *   quit              unplugs, removes the gadget and ends the program
 *
 * LOG gets one line per event, "<ms> <what> key=value ... us=<µs>", ms and µs since the program
 * started (CLOCK_MONOTONIC):
 *   plugged udc=   unplugged   axis code= value=   button n= value=   mark text=
 *   out cmd=NAME ... bytes=b0,b1,...   every output report, bytes in hex, decoded as
 *     cmd=force level=L              11 08 LL 80: constant force in slot 1, L = LL - 0x80
 *     cmd=stop slots=M               M3 00: the force slots of mask M stopped (lg4ff: 13 00)
 *     cmd=autocentre-off             f5
 *     cmd=autocentre-strength k1= k2= clip=   fe 0d K1 K2 CLIP
 *     cmd=autocentre-on              14 00
 *     cmd=range degrees=             f8 81 LO HI
 *     cmd=leds mask=                 f8 12 MM: the rev lights, bit 0 the first
 *     cmd=mode-revert                f8 0a: native mode again after a USB reset
 *     cmd=mode-switch mode= detach=  f8 09 MODE DETACH
 *     cmd=compat-dfp                 f8 01        cmd=compat-g25    f8 10
 *     cmd=unknown                    anything else
 */
#define _GNU_SOURCE
#include "labdev.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#define GADGETS "/sys/kernel/config/usb_gadget"

/* --- the wheels: report descriptors written from the wheels' public descriptor dumps and the
 * byte offsets hid-lg4ff.c reads the pedals at. No report ids: lg4ff writes report 0. */

static const unsigned char g29_descriptor[] = {
    0x05, 0x01, 0x09, 0x04, 0xa1, 0x01,             /* Generic Desktop, Joystick, Application */
    0xa1, 0x02,                                     /*  Logical */
    0x09, 0x39, 0x15, 0x00, 0x25, 0x07, 0x35, 0x00, /*   Hat switch 0..7, 0..315 degrees, */
    0x46, 0x3b, 0x01, 0x65, 0x14, 0x75, 0x04,       /*   4 bits, null (8) when released */
    0x95, 0x01, 0x81, 0x42,
    0x65, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x19, /*   Buttons 1..25 */
    0x15, 0x00, 0x25, 0x01, 0x45, 0x01, 0x75, 0x01,
    0x95, 0x19, 0x81, 0x02,
    0x95, 0x03, 0x81, 0x03,                         /*   3 bits padding */
    0x05, 0x01, 0x09, 0x30, 0x15, 0x00,             /*   X: the wheel, 16 bits */
    0x27, 0xff, 0xff, 0x00, 0x00, 0x35, 0x00, 0x47, 0xff, 0xff, 0x00, 0x00,
    0x75, 0x10, 0x95, 0x01, 0x81, 0x02,
    0x26, 0xff, 0x00, 0x46, 0xff, 0x00, 0x75, 0x08, /*   Y gas, Z brake, Rz clutch: 8 bits */
    0x95, 0x03, 0x09, 0x31, 0x09, 0x32, 0x09, 0x35, 0x81, 0x02,
    0x06, 0x00, 0xff, 0x09, 0x01, 0x95, 0x03,       /*   vendor: shifter and status */
    0x81, 0x02,
    0xc0,
    0xa1, 0x02, 0x09, 0x02, 0x15, 0x00, 0x26, 0xff, /*  Logical: the 7-byte command */
    0x00, 0x75, 0x08, 0x95, 0x07, 0x91, 0x02,       /*  output report */
    0xc0,
    0xc0,
};

static const unsigned char g27_descriptor[] = {
    0x05, 0x01, 0x09, 0x04, 0xa1, 0x01,             /* Generic Desktop, Joystick, Application */
    0xa1, 0x02,                                     /*  Logical */
    0x09, 0x39, 0x15, 0x00, 0x25, 0x07, 0x35, 0x00, /*   Hat switch, as the G29's */
    0x46, 0x3b, 0x01, 0x65, 0x14, 0x75, 0x04,
    0x95, 0x01, 0x81, 0x42,
    0x65, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x16, /*   Buttons 1..22 */
    0x15, 0x00, 0x25, 0x01, 0x45, 0x01, 0x75, 0x01,
    0x95, 0x16, 0x81, 0x02,
    0x05, 0x01, 0x09, 0x30, 0x15, 0x00,             /*   X: the wheel, 14 bits */
    0x26, 0xff, 0x3f, 0x35, 0x00, 0x46, 0xff, 0x3f,
    0x75, 0x0e, 0x95, 0x01, 0x81, 0x02,
    0x26, 0xff, 0x00, 0x46, 0xff, 0x00, 0x75, 0x08, /*   Y gas, Z brake, Rz clutch: 8 bits */
    0x95, 0x03, 0x09, 0x31, 0x09, 0x32, 0x09, 0x35, 0x81, 0x02,
    0x06, 0x00, 0xff, 0x09, 0x01, 0x95, 0x03,       /*   vendor: shifter and status */
    0x81, 0x02,
    0xc0,
    0xa1, 0x02, 0x09, 0x02, 0x15, 0x00, 0x26, 0xff, /*  Logical: the 7-byte command */
    0x00, 0x75, 0x08, 0x95, 0x07, 0x91, 0x02,       /*  output report */
    0xc0,
    0xc0,
};

struct wheel {
    const char *name;
    unsigned short product, bcd;
    const char *product_string;
    const unsigned char *descriptor;
    size_t descriptor_size;
    size_t report_size;
    int buttons;
    int wheel_bit, wheel_bits;     /* where X lies in the input report */
    int pedal_byte;                /* Y, Z, RZ follow from here, a byte each */
};

static const struct wheel wheels[] = {
    {"g29", 0xc24f, 0x1350, "G29 Driving Force Racing Wheel", g29_descriptor, sizeof g29_descriptor,
     12, 25, 32, 16, 6},
    {"g27", 0xc29b, 0x1230, "G27 Racing Wheel", g27_descriptor, sizeof g27_descriptor, 11, 22, 26, 14, 5},
};

static const struct wheel *wheel;
static unsigned char report[16];   /* the input report as it stands */
static int report_dirty;           /* changed since the host last took it */
static int host_unready;           /* the last write failed: the host has not configured us yet */

static void set_bits(int bit, int count, unsigned value)
{
    for (int i = 0; i < count; ++i, ++bit) {
        if (value >> i & 1)
            report[bit / 8] |= (unsigned char)(1 << (bit % 8));
        else
            report[bit / 8] &= (unsigned char)~(1 << (bit % 8));
    }
}

static void reset_report(void)
{
    memset(report, 0, sizeof report);
    set_bits(0, 4, 8);                                               /* hat released */
    set_bits(wheel->wheel_bit, wheel->wheel_bits, 1u << (wheel->wheel_bits - 1));  /* centred */
    memset(report + wheel->pedal_byte, 0xff, 3);                     /* pedals released */
    report_dirty = 1;
}

static int set_axis(int code, int value)
{
    switch (code) {
    case 0:
        set_bits(wheel->wheel_bit, wheel->wheel_bits, (unsigned)value);
        return 0;
    case 1: case 2:
        report[wheel->pedal_byte + code - 1] = (unsigned char)value;
        return 0;
    case 5:
        report[wheel->pedal_byte + 2] = (unsigned char)value;
        return 0;
    default:
        return -1;
    }
}

/* --- the gadget in configfs */

static char gadget[256];

static int write_file(const char *dir, const char *name, const void *data, size_t size)
{
    char path[512];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t n = write(fd, data, size);
    int saved = errno;
    close(fd);
    errno = saved;
    return n == (ssize_t)size ? 0 : -1;
}

static void put(const char *dir, const char *name, const char *text)
{
    if (write_file(dir, name, text, strlen(text)) < 0) {
        fprintf(stderr, "g29dev: %s/%s: %s\n", dir, name, strerror(errno));
        exit(1);
    }
}

static void make_dir(const char *path)
{
    if (mkdir(path, 0755) < 0 && errno != EEXIST)
        die(path);
}

static void remove_gadget(void)
{
    char path[512];
    write_file(gadget, "UDC", "\n", 1);
    snprintf(path, sizeof path, "%s/configs/c.1/hid.usb0", gadget);
    unlink(path);
    snprintf(path, sizeof path, "%s/configs/c.1/strings/0x409", gadget);
    rmdir(path);
    snprintf(path, sizeof path, "%s/configs/c.1", gadget);
    rmdir(path);
    snprintf(path, sizeof path, "%s/functions/hid.usb0", gadget);
    rmdir(path);
    snprintf(path, sizeof path, "%s/strings/0x409", gadget);
    rmdir(path);
    rmdir(gadget);
}

static void create_gadget(void)
{
    char path[512], text[64];
    snprintf(gadget, sizeof gadget, GADGETS "/%slab", wheel->name);
    remove_gadget();  /* left over from a run that was killed */
    make_dir(gadget);
    put(gadget, "idVendor", "0x046d");
    snprintf(text, sizeof text, "0x%04x", wheel->product);
    put(gadget, "idProduct", text);
    snprintf(text, sizeof text, "0x%04x", wheel->bcd);
    put(gadget, "bcdDevice", text);
    put(gadget, "bcdUSB", "0x0200");
    snprintf(path, sizeof path, "%s/strings/0x409", gadget);
    make_dir(path);
    put(path, "manufacturer", "Logitech");
    put(path, "product", wheel->product_string);
    put(path, "serialnumber", "LAB0001");
    snprintf(path, sizeof path, "%s/functions/hid.usb0", gadget);
    make_dir(path);
    put(path, "protocol", "0");
    put(path, "subclass", "0");
    put(path, "report_length", "64");
    if (write_file(path, "report_desc", wheel->descriptor, wheel->descriptor_size) < 0)
        die("report_desc");
    snprintf(path, sizeof path, "%s/configs/c.1", gadget);
    make_dir(path);
    put(path, "MaxPower", "500");
    snprintf(path, sizeof path, "%s/configs/c.1/strings/0x409", gadget);
    make_dir(path);
    put(path, "configuration", "native");
    char target[512];
    snprintf(target, sizeof target, "%s/functions/hid.usb0", gadget);
    snprintf(path, sizeof path, "%s/configs/c.1/hid.usb0", gadget);
    if (symlink(target, path) < 0 && errno != EEXIST)
        die(path);
}

/* Binds to the first UDC that takes the gadget (another lab device may hold one). */
static int bind_udc(char *udc, size_t size)
{
    DIR *dir = opendir("/sys/class/udc");
    if (!dir)
        return -1;
    struct dirent *entry;
    int done = -1;
    while (done < 0 && (entry = readdir(dir)) != NULL) {
        if (entry->d_name[0] == '.')
            continue;
        if (write_file(gadget, "UDC", entry->d_name, strlen(entry->d_name)) == 0) {
            snprintf(udc, size, "%s", entry->d_name);
            done = 0;
        }
    }
    closedir(dir);
    return done;
}

/* The node of the function's character device, which devtmpfs makes once the gadget binds. */
static int open_hidg(void)
{
    char path[512], text[32];
    snprintf(path, sizeof path, "%s/functions/hid.usb0/dev", gadget);
    unsigned major_number, minor_number;
    for (int tries = 0; tries < 200; ++tries) {
        FILE *f = fopen(path, "r");
        int got = f && fgets(text, sizeof text, f) && sscanf(text, "%u:%u", &major_number, &minor_number) == 2;
        if (f)
            fclose(f);
        if (got) {
            for (int n = 0; n < 16; ++n) {
                char node[32];
                struct stat st;
                snprintf(node, sizeof node, "/dev/hidg%d", n);
                if (stat(node, &st) == 0 && S_ISCHR(st.st_mode) && major(st.st_rdev) == major_number &&
                    minor(st.st_rdev) == minor_number) {
                    int fd = open(node, O_RDWR | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        return fd;
                }
            }
        }
        usleep(10000);
    }
    errno = ENOENT;
    return -1;
}

static int hidg = -1;

static void plug(void)
{
    char udc[128];
    if (bind_udc(udc, sizeof udc) < 0)
        die("no free UDC in /sys/class/udc");
    hidg = open_hidg();
    if (hidg < 0)
        die("/dev/hidgN");
    report_dirty = 1;
    note("plugged udc=%s", udc);
}

/* --- output reports */

static const char *decode(const unsigned char *b, ssize_t n, char *out, size_t size)
{
    if (n < 7) {
        snprintf(out, size, "cmd=unknown");
    } else if (b[0] == 0x11 && b[1] == 0x08) {
        snprintf(out, size, "cmd=force level=%d", b[2] - 0x80);
    } else if ((b[0] & 0x0f) == 0x03 && b[0] != 0xf3) {
        snprintf(out, size, "cmd=stop slots=%d", b[0] >> 4);
    } else if (b[0] == 0xf5) {
        snprintf(out, size, "cmd=autocentre-off");
    } else if (b[0] == 0xfe && b[1] == 0x0d) {
        snprintf(out, size, "cmd=autocentre-strength k1=%d k2=%d clip=%d", b[2], b[3], b[4]);
    } else if (b[0] == 0x14 && b[1] == 0x00) {
        snprintf(out, size, "cmd=autocentre-on");
    } else if (b[0] == 0xf8 && b[1] == 0x81) {
        snprintf(out, size, "cmd=range degrees=%d", b[2] | b[3] << 8);
    } else if (b[0] == 0xf8 && b[1] == 0x12) {
        snprintf(out, size, "cmd=leds mask=%d", b[2]);
    } else if (b[0] == 0xf8 && b[1] == 0x0a) {
        snprintf(out, size, "cmd=mode-revert");
    } else if (b[0] == 0xf8 && b[1] == 0x09) {
        snprintf(out, size, "cmd=mode-switch mode=%d detach=%d", b[2], b[3]);
    } else if (b[0] == 0xf8 && b[1] == 0x01) {
        snprintf(out, size, "cmd=compat-dfp");
    } else if (b[0] == 0xf8 && b[1] == 0x10) {
        snprintf(out, size, "cmd=compat-g25");
    } else {
        snprintf(out, size, "cmd=unknown");
    }
    return out;
}

static void take_reports(void)
{
    unsigned char b[64];
    ssize_t n;
    while (hidg >= 0 && (n = read(hidg, b, sizeof b)) > 0) {
        char bytes[3 * sizeof b + 1], decoded[128];
        note("out %s bytes=%s", decode(b, n, decoded, sizeof decoded), hex_bytes(b, (size_t)n, bytes, sizeof bytes));
    }
}

/* The host takes an input report only when it polls, and only while someone has the device
 * open: the report stands until then and the newest state replaces it. A report taken just as
 * the last reader closes is lost, so the state goes out again every REPEAT_US, as a real wheel
 * answers every poll (SDL would otherwise read the pedals pressed, the value of an axis no
 * report has set yet). */
#define REPEAT_US 100000
static long long written_us;

static void give_report(void)
{
    if (hidg < 0 || !report_dirty)
        return;
    ssize_t n = write(hidg, report, wheel->report_size);
    if (n == (ssize_t)wheel->report_size) {
        report_dirty = 0;
        written_us = lab_now_us();
    }
    host_unready = n < 0 && errno != EAGAIN;
}

static void unplug(void)
{
    if (hidg < 0)
        return;
    take_reports();
    close(hidg);
    hidg = -1;
    if (write_file(gadget, "UDC", "\n", 1) < 0)
        die("unbinding the UDC");
    note("unplugged");
}

/* --- the control FIFO */

static int command(char *line)
{
    int code, value;
    if (sscanf(line, "axis %d %d", &code, &value) == 2) {
        if (set_axis(code, value) < 0) {
            fprintf(stderr, "g29dev: no axis %d\n", code);
            return 0;
        }
        report_dirty = 1;
        give_report();
        note("axis code=%d value=%d", code, value);
    } else if (sscanf(line, "button %d %d", &code, &value) == 2 && code >= 1 && code <= wheel->buttons) {
        set_bits(4 + code - 1, 1, value != 0);
        report_dirty = 1;
        give_report();
        note("button n=%d value=%d", code, value != 0);
    } else if (strcmp(line, "unplug") == 0) {
        unplug();
    } else if (strcmp(line, "plug") == 0 && hidg < 0) {
        plug();
    } else if (strncmp(line, "mark ", 5) == 0) {
        for (char *c = line + 5; *c; ++c)
            if (*c == ' ')
                *c = '_';
        note("mark text=%s", line + 5);
    } else if (strcmp(line, "quit") == 0) {
        unplug();
        remove_gadget();
        exit(0);
    } else {
        fprintf(stderr, "g29dev: unknown command \"%s\"\n", line);
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 4) {
        fprintf(stderr, "usage: g29dev g29|g27 LOG CONTROL\n");
        return 2;
    }
    for (size_t i = 0; i < sizeof wheels / sizeof *wheels; ++i)
        if (strcmp(argv[1], wheels[i].name) == 0)
            wheel = &wheels[i];
    if (!wheel) {
        fprintf(stderr, "g29dev: no wheel \"%s\"\n", argv[1]);
        return 2;
    }
    lab_log_open(argv[2]);
    int control = lab_control_open(argv[3]);

    reset_report();
    create_gadget();
    plug();
    for (;;) {
        /* Until the host configures the gadget a write fails at once: try again a little later. */
        short out = report_dirty && !host_unready ? POLLOUT : 0;
        struct pollfd fds[2] = {{control, POLLIN, 0}, {hidg, (short)(POLLIN | out), 0}};
        int ready = poll(fds, hidg >= 0 ? 2 : 1, host_unready ? 20 : REPEAT_US / 1000);
        if (ready < 0 && errno != EINTR)
            die("poll");
        if (lab_now_us() - written_us >= REPEAT_US)
            report_dirty = 1;
        if (ready == 0)
            give_report();
        if (hidg >= 0 && (fds[1].revents & POLLIN))
            take_reports();
        if (hidg >= 0 && (fds[1].revents & POLLOUT))
            give_report();
        if (fds[0].revents & POLLIN)
            lab_control_lines(control, command);
    }
}
