/* An emulated DualSense (054c:0ce6) made through /dev/uhid, for the kernel's hid-playstation
 * driver: on USB or on Bluetooth, with the report descriptor the real pad gives in that mode.
 *
 *   dualsensedev usb|bt LOG CONTROL
 *
 * It answers the feature reports the driver (and SDL's own driver, if it takes the pad through
 * hidraw) asks for: 0x09 pairing info (the pad's address), 0x20 firmware info (a firmware new
 * enough for the driver's second rumble mode) and 0x05 calibration (unit biases, a gyro of about
 * 16 counts per degree a second, 8192 counts per g). Over Bluetooth each of them ends in the CRC32
 * the driver checks (seed 0xa3). It sends input report 0x01 (USB, 64 bytes) or 0x31 (Bluetooth,
 * 78 bytes with a CRC32, seed 0xa1) every INPUT_MS while the HID core holds it open, and at once
 * on every change. That is the real pad's pace, and it matters: SDL's driver decides from the
 * first report it reads within 16 ms of opening hidraw whether a Bluetooth pad can rumble.
 *
 * CONTROL is a FIFO taking one command a line:
 *   axis CODE VALUE   CODE as in linux/input-event-codes.h: ABS_X, ABS_Y (left stick), ABS_RX,
 *                     ABS_RY (right stick) take -32768..32767 as SDL reads them, put on the pad's
 *                     0..255; ABS_Z, ABS_RZ (L2, R2) take 0..255
 *   button CODE 0|1   BTN_SOUTH, BTN_EAST, BTN_NORTH, BTN_WEST, BTN_TL, BTN_TR, BTN_TL2, BTN_TR2,
 *                     BTN_SELECT, BTN_START, BTN_THUMBL, BTN_THUMBR, BTN_MODE
 *   unplug            UHID_DESTROY, as pulling the cable (or the pad going out of range) does
 *   plug              UHID_CREATE2 again
 *   quit              unplugs and ends the program
 *
 * LOG gets one line per event, "<ms> <what> key=value ... us=<µs>", ms and µs since the program
 * started (CLOCK_MONOTONIC):
 *   plugged bus=        unplugged inputs=N (input reports sent while plugged)
 *   start  open  close  stop           (the HID core's calls, as uhid hands them over)
 *   feature id= size=                  a feature report answered; feature-unknown id= (refused)
 *   set-report id= size= bytes=        a SET_REPORT (answered as done)
 *   output id= size= [seq= tag= header=3|2 crc=ok|bad|none] valid_flag0= valid_flag1=
 *          valid_flag2= motors=set|haptics|kept rumble=0|1 strong= weak= lightbar=R,G,B
 *          lightbar_valid= player_leds= player_valid= mic_led= mic_valid= bytes=..
 *          an output report, decoded: strong = motor_left, weak = motor_right; motors= says
 *          whether the report sets them (set), hands the actuators back to the audio haptics
 *          (haptics: silent) or leaves them as they were (kept). Bluetooth: header=3 is the
 *          kernel driver's layout (seq, tag 0x10), header=2 SDL's (0x02); crc=none is a report
 *          of zeros with no CRC at all
 *   fault what=...                     something the pad would reject: a bad CRC, an odd size
 *   axis code= value= byte=    button code= value=      (a change the control asked for)
 */
#define _GNU_SOURCE
#include "labdev.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <linux/uhid.h>
#include <poll.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define INPUT_MS 4

/* --- the pad's report descriptors, as public dumps of the real pad show them */

/* USB: input 0x01 (sticks, triggers, counter, hat, 15 buttons, 52 vendor bytes), output 0x02
 * (47 bytes), and the vendor feature reports (0x05 calibration, 0x09 pairing, 0x20 firmware...). */
static const uint8_t usb_descriptor[] = {
    0x05, 0x01, 0x09, 0x05, 0xa1, 0x01, 0x85, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x32, 0x09, 0x35,
    0x09, 0x33, 0x09, 0x34, 0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x06, 0x81, 0x02, 0x06,
    0x00, 0xff, 0x09, 0x20, 0x95, 0x01, 0x81, 0x02, 0x05, 0x01, 0x09, 0x39, 0x15, 0x00, 0x25, 0x07,
    0x35, 0x00, 0x46, 0x3b, 0x01, 0x65, 0x14, 0x75, 0x04, 0x95, 0x01, 0x81, 0x42, 0x65, 0x00, 0x05,
    0x09, 0x19, 0x01, 0x29, 0x0f, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x0f, 0x81, 0x02, 0x06,
    0x00, 0xff, 0x09, 0x21, 0x95, 0x0d, 0x81, 0x02, 0x06, 0x00, 0xff, 0x09, 0x22, 0x15, 0x00, 0x26,
    0xff, 0x00, 0x75, 0x08, 0x95, 0x34, 0x81, 0x02, 0x85, 0x02, 0x09, 0x23, 0x95, 0x2f, 0x91, 0x02,
    0x85, 0x05, 0x09, 0x33, 0x95, 0x28, 0xb1, 0x02, 0x85, 0x08, 0x09, 0x34, 0x95, 0x2f, 0xb1, 0x02,
    0x85, 0x09, 0x09, 0x24, 0x95, 0x13, 0xb1, 0x02, 0x85, 0x0a, 0x09, 0x25, 0x95, 0x1a, 0xb1, 0x02,
    0x85, 0x20, 0x09, 0x26, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0x21, 0x09, 0x27, 0x95, 0x04, 0xb1, 0x02,
    0x85, 0x22, 0x09, 0x40, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0x80, 0x09, 0x28, 0x95, 0x3f, 0xb1, 0x02,
    0x85, 0x81, 0x09, 0x29, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0x82, 0x09, 0x2a, 0x95, 0x09, 0xb1, 0x02,
    0x85, 0x83, 0x09, 0x2b, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0x84, 0x09, 0x2c, 0x95, 0x3f, 0xb1, 0x02,
    0x85, 0x85, 0x09, 0x2d, 0x95, 0x02, 0xb1, 0x02, 0x85, 0xa0, 0x09, 0x2e, 0x95, 0x01, 0xb1, 0x02,
    0x85, 0xe0, 0x09, 0x2f, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0xf0, 0x09, 0x30, 0x95, 0x3f, 0xb1, 0x02,
    0x85, 0xf1, 0x09, 0x31, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0xf2, 0x09, 0x32, 0x95, 0x0f, 0xb1, 0x02,
    0x85, 0xf4, 0x09, 0x35, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0xf5, 0x09, 0x36, 0x95, 0x03, 0xb1, 0x02,
    0xc0,
};

/* Bluetooth: the short input 0x01 the pad sends until its calibration is read, report 0x31 both
 * ways (77 bytes after the id) and 0x32..0x39 outputs, the same vendor feature reports. */
static const uint8_t bt_descriptor[] = {
    0x05, 0x01, 0x09, 0x05, 0xa1, 0x01, 0x85, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x32, 0x09, 0x35,
    0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02, 0x09, 0x39, 0x15, 0x00, 0x25,
    0x07, 0x35, 0x00, 0x46, 0x3b, 0x01, 0x65, 0x14, 0x75, 0x04, 0x95, 0x01, 0x81, 0x42, 0x65, 0x00,
    0x05, 0x09, 0x19, 0x01, 0x29, 0x0e, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x0e, 0x81, 0x02,
    0x75, 0x06, 0x95, 0x01, 0x81, 0x01, 0x05, 0x01, 0x09, 0x33, 0x09, 0x34, 0x15, 0x00, 0x26, 0xff,
    0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02, 0x06, 0x00, 0xff, 0x15, 0x00, 0x26, 0xff, 0x00, 0x75,
    0x08, 0x95, 0x4d, 0x85, 0x31, 0x09, 0x31, 0x91, 0x02, 0x09, 0x3b, 0x81, 0x02, 0x85, 0x32, 0x09,
    0x32, 0x95, 0x8d, 0x91, 0x02, 0x85, 0x33, 0x09, 0x33, 0x95, 0xcd, 0x91, 0x02, 0x85, 0x34, 0x09,
    0x34, 0x96, 0x0d, 0x01, 0x91, 0x02, 0x85, 0x35, 0x09, 0x35, 0x96, 0x4d, 0x01, 0x91, 0x02, 0x85,
    0x36, 0x09, 0x36, 0x96, 0x8d, 0x01, 0x91, 0x02, 0x85, 0x37, 0x09, 0x37, 0x96, 0xcd, 0x01, 0x91,
    0x02, 0x85, 0x38, 0x09, 0x38, 0x96, 0x0d, 0x02, 0x91, 0x02, 0x85, 0x39, 0x09, 0x39, 0x96, 0x22,
    0x02, 0x91, 0x02, 0x06, 0x80, 0xff, 0x85, 0x05, 0x09, 0x33, 0x95, 0x28, 0xb1, 0x02, 0x85, 0x08,
    0x09, 0x34, 0x95, 0x2f, 0xb1, 0x02, 0x85, 0x09, 0x09, 0x24, 0x95, 0x13, 0xb1, 0x02, 0x85, 0x20,
    0x09, 0x26, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0x22, 0x09, 0x40, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0x80,
    0x09, 0x28, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0x81, 0x09, 0x29, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0x82,
    0x09, 0x2a, 0x95, 0x09, 0xb1, 0x02, 0x85, 0x83, 0x09, 0x2b, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0xf1,
    0x09, 0x31, 0x95, 0x3f, 0xb1, 0x02, 0x85, 0xf2, 0x09, 0x32, 0x95, 0x0f, 0xb1, 0x02, 0x85, 0xf0,
    0x09, 0x30, 0x95, 0x3f, 0xb1, 0x02, 0xc0, 0x00,
};

/* --- Bluetooth CRC32: the usual reflected CRC-32 over a one-byte seed and then the report */

enum { CRC_INPUT = 0xa1, CRC_OUTPUT = 0xa2, CRC_FEATURE = 0xa3 };

static uint32_t crc32_update(uint32_t crc, const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & -(crc & 1));
    }
    return crc;
}

static uint32_t report_crc(uint8_t seed, const uint8_t *data, size_t size)
{
    return ~crc32_update(crc32_update(0xffffffffu, &seed, 1), data, size);
}

static void put_le16(uint8_t *p, int v) { p[0] = (uint8_t)v; p[1] = (uint8_t)(v >> 8); }
static void put_le32(uint8_t *p, uint32_t v) { put_le16(p, (int)(v & 0xffff)); put_le16(p + 2, (int)(v >> 16)); }
static uint32_t get_le32(const uint8_t *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

/* Over Bluetooth the last four bytes of a report are its CRC32. */
static void seal(uint8_t seed, uint8_t *report, size_t size)
{
    put_le32(report + size - 4, report_crc(seed, report, size - 4));
}

/* --- the pad's state */

static int bluetooth;
static int uhid = -1;
static uint8_t sticks[6] = {128, 128, 128, 128, 0, 0};  /* x, y, rx, ry, z (L2), rz (R2) */
static uint8_t buttons[4] = {0x08};                      /* hat centred (8), nothing pressed */
static uint8_t counter;
static long long inputs_sent;
/* The pad's address, as the pairing report carries it (least significant byte first). */
static const uint8_t pad_address[6] = {0xe6, 0x0c, 0x00, 0x5a, 0x00, 0x02};

static void send_event(const struct uhid_event *ev, size_t size)
{
    if (write(uhid, ev, size) != (ssize_t)size)
        note("fault what=uhid-write errno=%d", errno);
}

/* The state the driver reads: 63 bytes from the sticks to the battery. */
static void fill_state(uint8_t *s, long long us)
{
    memcpy(s, sticks, 6);
    s[6] = counter++;
    memcpy(s + 7, buttons, 4);
    put_le16(s + 21, 0);        /* accelerometer x, y, z: lying flat, 1 g down z */
    put_le16(s + 23, 0);
    put_le16(s + 25, 8192);
    put_le32(s + 27, (uint32_t)(us * 3));   /* sensor clock, 1/3 µs */
    s[32] = 0x80;               /* both touch points lifted */
    s[36] = 0x81;
    s[52] = bluetooth ? 0x08 : 0x18;        /* battery 80 %, charging on the cable */
}

static void send_input(void)
{
    struct uhid_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_INPUT2;
    uint8_t *r = ev.u.input2.data;
    if (bluetooth) {
        r[0] = 0x31;
        r[1] = (uint8_t)(counter << 4);
        fill_state(r + 2, lab_now_us());
        seal(CRC_INPUT, r, 78);
        ev.u.input2.size = 78;
    } else {
        r[0] = 0x01;
        fill_state(r + 1, lab_now_us());
        ev.u.input2.size = 64;
    }
    /* Only as much as the report: 250 times a second, the whole event would be 4 KiB each. */
    send_event(&ev, offsetof(struct uhid_event, u.input2.data) + ev.u.input2.size);
    ++inputs_sent;
}

/* --- feature reports */

static size_t feature_report(uint8_t id, uint8_t *r)
{
    size_t size;
    switch (id) {
    case 0x09:  /* pairing info: the pad's address, then the host's */
        size = 20;
        memcpy(r + 1, pad_address, 6);
        r[7] = 0x08, r[8] = 0x25, r[9] = 0x00;
        memcpy(r + 10, (const uint8_t[]){0x01, 0x5a, 0x00, 0x00, 0x00, 0x02}, 6);
        break;
    case 0x20:  /* firmware info: build date and time, versions; update 2.36 rumbles in the new mode */
        size = 64;
        memcpy(r + 1, "Jun 12 2023", 11);
        memcpy(r + 12, "10:00:00", 8);
        put_le16(r + 20, 3);
        put_le16(r + 22, 4);
        put_le32(r + 24, 0x00000617);       /* hardware version */
        put_le32(r + 28, 0x01000026);       /* firmware version */
        put_le16(r + 44, 0x0224);           /* update version */
        break;
    case 0x05: {  /* calibration: no bias; ±8700 counts at ±540 °/s; ±8192 counts at ±1 g */
        size = 41;
        static const int16_t values[] = {0, 0, 0, 8700, -8700, 8700, -8700, 8700, -8700, 540, 540,
                                         8192, -8192, 8192, -8192, 8192, -8192};
        for (size_t i = 0; i < sizeof values / sizeof *values; ++i)
            put_le16(r + 1 + 2 * i, values[i]);
        break;
    }
    default:
        return 0;
    }
    r[0] = id;
    if (bluetooth)
        seal(CRC_FEATURE, r, size);
    return size;
}

static void answer_get_report(const struct uhid_get_report_req *req)
{
    struct uhid_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_GET_REPORT_REPLY;
    ev.u.get_report_reply.id = req->id;
    size_t size = req->rtype == UHID_FEATURE_REPORT ? feature_report(req->rnum, ev.u.get_report_reply.data) : 0;
    if (size == 0) {
        ev.u.get_report_reply.err = EIO;
        note("feature-unknown id=0x%02x rtype=%u", req->rnum, req->rtype);
    } else {
        ev.u.get_report_reply.size = (uint16_t)size;
        note("feature id=0x%02x size=%zu", req->rnum, size);
    }
    send_event(&ev, sizeof ev);
}

/* --- output reports */

/* Where an output report's 47 bytes of settings start. The driver's Bluetooth report is 0x31,
 * sequence in the high nibble, tag 0x10, the settings, zeros and a CRC32; SDL's own driver (when
 * it takes the pad through hidraw) writes 0x31, 0x02, the settings, zeros and a CRC32, or a
 * report of zeros with no CRC to wake a Bluetooth link it has not heard from. Over USB both
 * write 0x02 and the settings: the driver pads it to 63 bytes, SDL sends 48. */
static size_t settings_offset(const uint8_t *data, size_t size)
{
    if (data[0] == 0x02 && size >= 48)
        return 1;
    if (data[0] == 0x31 && size == 78)
        return (data[1] & 0x0f) == 0x02 ? 2 : 3;
    return 0;
}

static int all_zero(const uint8_t *data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (data[i])
            return 0;
    return 1;
}

static void decode_output(const uint8_t *data, size_t size)
{
    char raw[3 * 4096 + 1];
    hex_bytes(data, size, raw, sizeof raw);
    size_t at = size ? settings_offset(data, size) : 0;
    if (at == 0) {
        note("fault what=output-unknown id=0x%02x size=%zu", size ? data[0] : 0, size);
        note("output id=0x%02x size=%zu bytes=%s", size ? data[0] : 0, size, raw);
        return;
    }
    char header[96] = "";
    if (data[0] == 0x31) {
        uint32_t got = get_le32(data + 74), want = report_crc(CRC_OUTPUT, data, 74);
        const char *crc = got == want ? "ok" : all_zero(data + 2, 72) ? "none" : "bad";
        snprintf(header, sizeof header, " seq=%u tag=0x%02x header=%zu crc=%s", data[1] >> 4,
                 at == 3 ? data[2] : data[1] & 0x0f, at, crc);
        if (got != want)
            note("fault what=output-crc got=0x%08x want=0x%08x%s", got, want,
                 all_zero(data + 2, 72) ? " empty=1" : "");
        if (at == 3 && data[2] != 0x10)
            note("fault what=output-tag tag=0x%02x", data[2]);
    }
    const uint8_t *c = data + at;
    /* valid_flag0 bit 1 selects the classic motors; bit 0 (or valid_flag2 bit 2, the newer
     * firmwares' mode) makes them rumble as an older pad's would: the motors take the two bytes.
     * With neither bit of valid_flag0 the actuators go back to playing the pad's audio (silent
     * here); bit 1 alone leaves them as they were. */
    int rumble = (c[0] & 0x02) && ((c[0] & 0x01) || (c[38] & 0x04));
    const char *motors = rumble ? "set" : (c[0] & 0x03) == 0 ? "haptics" : "kept";
    note("output id=0x%02x size=%zu%s valid_flag0=0x%02x valid_flag1=0x%02x valid_flag2=0x%02x motors=%s rumble=%d "
         "strong=%u weak=%u lightbar=%u,%u,%u lightbar_valid=%d player_leds=0x%02x player_valid=%d "
         "mic_led=%u mic_valid=%d bytes=%s",
         data[0], size, header, c[0], c[1], c[38], motors, rumble, c[3], c[2], c[44], c[45], c[46], !!(c[1] & 0x04),
         c[43], !!(c[1] & 0x10), c[8], !!(c[1] & 0x01), raw);
}

/* --- plugging */

static void plug(void)
{
    uhid = open("/dev/uhid", O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (uhid < 0)
        die("/dev/uhid");
    struct uhid_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_CREATE2;
    struct uhid_create2_req *c = &ev.u.create2;
    /* The names the pad gives: its USB strings, or its Bluetooth name. */
    snprintf((char *)c->name, sizeof c->name, "%s",
             bluetooth ? "DualSense Wireless Controller" : "Sony Interactive Entertainment DualSense Wireless Controller");
    snprintf((char *)c->phys, sizeof c->phys, "%s", bluetooth ? "02:5a:00:00:00:01" : "usb-dualsensedev/input0");
    snprintf((char *)c->uniq, sizeof c->uniq, "%s", bluetooth ? "02:00:5a:00:0c:e6" : "");
    c->bus = bluetooth ? BUS_BLUETOOTH : BUS_USB;
    c->vendor = 0x054c;
    c->product = 0x0ce6;
    c->version = bluetooth ? 0x0001 : 0x0100;
    c->rd_size = bluetooth ? sizeof bt_descriptor : sizeof usb_descriptor;
    memcpy(c->rd_data, bluetooth ? bt_descriptor : usb_descriptor, c->rd_size);
    if (write(uhid, &ev, sizeof ev) != (ssize_t)sizeof ev)
        die("UHID_CREATE2");
    inputs_sent = 0;
    note("plugged bus=%s", bluetooth ? "bt" : "usb");
}

static int opened;

static void unplug(void)
{
    struct uhid_event ev;
    memset(&ev, 0, sizeof ev);
    ev.type = UHID_DESTROY;
    send_event(&ev, sizeof ev);
    close(uhid);
    uhid = -1;
    opened = 0;
    note("unplugged inputs=%lld", inputs_sent);
}

/* Answers whatever the HID core asks of the pad. */
static void serve(void)
{
    struct uhid_event ev;
    while (read(uhid, &ev, sizeof ev) > 0) {
        switch (ev.type) {
        case UHID_START: note("start flags=0x%llx", (unsigned long long)ev.u.start.dev_flags); break;
        case UHID_STOP: note("stop"); break;
        case UHID_OPEN: note("open"); opened = 1; break;
        case UHID_CLOSE: note("close"); opened = 0; break;
        case UHID_OUTPUT: decode_output(ev.u.output.data, ev.u.output.size); break;
        case UHID_GET_REPORT: answer_get_report(&ev.u.get_report); break;
        case UHID_SET_REPORT: {
            char raw[3 * 4096 + 1];
            hex_bytes(ev.u.set_report.data, ev.u.set_report.size, raw, sizeof raw);
            note("set-report id=0x%02x size=%u bytes=%s", ev.u.set_report.rnum, ev.u.set_report.size, raw);
            struct uhid_event reply;
            memset(&reply, 0, sizeof reply);
            reply.type = UHID_SET_REPORT_REPLY;
            reply.u.set_report_reply.id = ev.u.set_report.id;
            send_event(&reply, sizeof reply);
            break;
        }
        default: note("event type=%u", ev.type); break;
        }
    }
}

/* --- the control FIFO */

static const struct { int code; int byte; int bit; } button_bits[] = {
    {BTN_WEST, 0, 4}, {BTN_SOUTH, 0, 5}, {BTN_EAST, 0, 6}, {BTN_NORTH, 0, 7},
    {BTN_TL, 1, 0}, {BTN_TR, 1, 1}, {BTN_TL2, 1, 2}, {BTN_TR2, 1, 3},
    {BTN_SELECT, 1, 4}, {BTN_START, 1, 5}, {BTN_THUMBL, 1, 6}, {BTN_THUMBR, 1, 7}, {BTN_MODE, 2, 0},
};

/* Returns whether the state changed. */
static int command(char *line)
{
    int code, value;
    if (sscanf(line, "axis %d %d", &code, &value) == 2) {
        static const int order[6] = {ABS_X, ABS_Y, ABS_RX, ABS_RY, ABS_Z, ABS_RZ};
        for (int i = 0; i < 6; ++i) {
            if (order[i] != code)
                continue;
            int byte = i < 4 ? (value + 32768) >> 8 : value;
            byte = byte < 0 ? 0 : byte > 255 ? 255 : byte;
            sticks[i] = (uint8_t)byte;
            note("axis code=%d value=%d byte=%d", code, value, byte);
            return 1;
        }
        note("fault what=control-axis code=%d", code);
    } else if (sscanf(line, "button %d %d", &code, &value) == 2) {
        for (size_t i = 0; i < sizeof button_bits / sizeof *button_bits; ++i) {
            if (button_bits[i].code != code)
                continue;
            uint8_t mask = (uint8_t)(1 << button_bits[i].bit);
            buttons[button_bits[i].byte] = (uint8_t)(value ? buttons[button_bits[i].byte] | mask
                                                           : buttons[button_bits[i].byte] & ~mask);
            note("button code=%d value=%d", code, !!value);
            return 1;
        }
        note("fault what=control-button code=%d", code);
    } else if (strcmp(line, "unplug") == 0 && uhid >= 0) {
        serve();
        unplug();
    } else if (strcmp(line, "plug") == 0 && uhid < 0) {
        plug();
    } else if (strcmp(line, "quit") == 0) {
        if (uhid >= 0) {
            serve();
            unplug();
        }
        exit(0);
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 4 || (strcmp(argv[1], "usb") != 0 && strcmp(argv[1], "bt") != 0)) {
        fprintf(stderr, "usage: dualsensedev usb|bt LOG CONTROL\n");
        return 2;
    }
    bluetooth = strcmp(argv[1], "bt") == 0;
    lab_log_open(argv[2]);
    int control = lab_control_open(argv[3]);

    plug();
    long long next_input = 0;
    for (;;) {
        int timeout = -1;
        if (uhid >= 0 && opened) {
            long long left = next_input - lab_now_us();
            timeout = left <= 0 ? 0 : (int)((left + 999) / 1000);
        }
        struct pollfd fds[2] = {{control, POLLIN, 0}, {uhid, POLLIN, 0}};
        if (poll(fds, uhid >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR)
            die("poll");
        if (uhid >= 0 && (fds[1].revents & POLLIN))
            serve();
        int changed = 0;
        if (fds[0].revents & POLLIN)
            changed = lab_control_lines(control, command);
        if (uhid >= 0 && opened && (changed || lab_now_us() >= next_input)) {
            send_input();
            next_input = lab_now_us() + INPUT_MS * 1000LL;
        }
    }
}
