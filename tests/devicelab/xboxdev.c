/* A wired Xbox 360 pad (045e:028e) made with FunctionFS on the guest's dummy USB controller, so
 * that the kernel's own xpad drives it as it drives the real pad.
 *
 *   xboxdev LOG CONTROL
 *
 * It presents what xpad looks for: the vendor interface ff/5d/01 with an interrupt IN endpoint
 * (the 20-byte input report: buttons, triggers, sticks) and an interrupt OUT endpoint (rumble
 * "00 08 00 SS WW 00 00 00", SS the strong and WW the weak motor, and the LED "01 03 N"). The
 * real pad's class descriptor 0x21 on that interface is left out: xpad does not read it and
 * FunctionFS accepts that descriptor type only on HID and CCID interfaces.
 *
 * CONTROL is a FIFO taking one command a line:
 *   axis CODE VALUE   moves an axis as evdev reports it (0 X, 1 Y, 3 RX, 4 RY: -32768..32767,
 *                     Y and RY forward negative; 2 Z and 5 RZ, the triggers: 0..255)
 *   button CODE 0|1   releases or presses a button (BTN_A 304 .. BTN_THUMBR 318)
 *   mark LABEL        writes "mark label=LABEL" to the log
 *   unplug, plug      unbinds the gadget from its controller and binds it again
 *   quit              unplugs, removes the gadget and ends the program
 *
 * LOG gets one line per event, "<ms> <what> key=value ... us=<µs>":
 *   out name=rumble bytes=.. strong= weak=       the motors' speeds as sent, 0..255
 *   out name=led bytes=.. command= pattern=
 *   out name=unknown bytes=..
 *   plugged, unplugged, usb event=..., mark label=, axis code= value=, button code= value=,
 *   setup request=stalled ...
 */
#define _GNU_SOURCE
#include "ffsgadget.h"

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

static struct ffs_gadget gadget = {
    .name = "zorbo_xbox360", .vendor = 0x045e, .product = 0x028e, .bcd_device = 0x0114,
    .device_class = 0xff, .device_subclass = 0xff, .device_protocol = 0xff,
    .manufacturer = "Microsoft", .product_name = "Controller", .serial = "ZL360001",
    .max_speed = "full-speed",
    .interface_class = 0xff, .interface_subclass = 0x5d, .interface_protocol = 0x01,
    .in = {0x81, 32, 4, 6}, .out = {0x02, 32, 8, 7},
};

static pthread_mutex_t state_lock = PTHREAD_MUTEX_INITIALIZER;
static struct {
    int16_t lx, ly, rx, ry;   /* as on the wire: Y up positive */
    uint8_t lt, rt;
    uint8_t buttons2, buttons3;
} state;

static void send_state(void)
{
    unsigned char r[20] = {0x00, 0x14, state.buttons2, state.buttons3, state.lt, state.rt};
    const int16_t sticks[] = {state.lx, state.ly, state.rx, state.ry};
    for (int i = 0; i < 4; ++i) {
        r[6 + 2 * i] = (uint8_t)sticks[i];
        r[7 + 2 * i] = (uint8_t)(sticks[i] >> 8);
    }
    ffs_send(&gadget, 0, r, sizeof r);
}

static const char *led_pattern(unsigned command)
{
    static const char *const patterns[] = {"off", "blink-all", "flash-1", "flash-2", "flash-3", "flash-4",
                                           "on-1", "on-2", "on-3", "on-4", "rotate", "blink", "slow-blink",
                                           "alternate"};
    return command < sizeof patterns / sizeof *patterns ? patterns[command] : "invalid";
}

static void on_output(const unsigned char *r, size_t n)
{
    char hex[256];
    hex_bytes(r, n, hex, sizeof hex);
    if (n >= 5 && r[0] == 0x00 && r[1] == 0x08)
        note("out name=rumble bytes=%s strong=%u weak=%u", hex, r[3], r[4]);
    else if (n >= 3 && r[0] == 0x01 && r[1] == 0x03)
        note("out name=led bytes=%s command=%u pattern=%s", hex, r[2], led_pattern(r[2]));
    else
        note("out name=unknown bytes=%s", hex);
}

static int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

/* evdev's button codes and where the pad reports them: byte 2 or 3 of the report, bit. */
static const struct { int code, byte, bit; } buttons[] = {
    {304, 3, 4}, {305, 3, 5}, {307, 3, 6}, {308, 3, 7}, {310, 3, 0}, {311, 3, 1}, {316, 3, 2},
    {315, 2, 4}, {314, 2, 5}, {317, 2, 6}, {318, 2, 7},
};

/* Axes and buttons; ffsgadget.c takes mark, unplug, plug and quit. */
static int command(char *line)
{
    int code, value;
    if (sscanf(line, "axis %d %d", &code, &value) == 2) {
        pthread_mutex_lock(&state_lock);
        switch (code) {
        case 0: state.lx = (int16_t)clamp(value, -32768, 32767); break;
        case 1: state.ly = (int16_t)~clamp(value, -32768, 32767); break;  /* xpad reports ~raw */
        case 3: state.rx = (int16_t)clamp(value, -32768, 32767); break;
        case 4: state.ry = (int16_t)~clamp(value, -32768, 32767); break;
        case 2: state.lt = (uint8_t)clamp(value, 0, 255); break;
        case 5: state.rt = (uint8_t)clamp(value, 0, 255); break;
        }
        send_state();
        pthread_mutex_unlock(&state_lock);
        note("axis code=%d value=%d", code, value);
    } else if (sscanf(line, "button %d %d", &code, &value) == 2) {
        pthread_mutex_lock(&state_lock);
        for (size_t i = 0; i < sizeof buttons / sizeof *buttons; ++i) {
            if (buttons[i].code != code)
                continue;
            uint8_t *byte = buttons[i].byte == 2 ? &state.buttons2 : &state.buttons3;
            *byte = (uint8_t)(value ? *byte | 1u << buttons[i].bit : *byte & ~(1u << buttons[i].bit));
        }
        send_state();
        pthread_mutex_unlock(&state_lock);
        note("button code=%d value=%d", code, value);
    } else {
        return 0;
    }
    return 1;
}

static void plugged(void)
{
    pthread_mutex_lock(&state_lock);
    send_state();
    pthread_mutex_unlock(&state_lock);
}

int main(int argc, char **argv)
{
    gadget.on_output = on_output;
    /* No on_setup: xpad asks nothing of endpoint 0 beyond what the gadget core answers, so every
     * SETUP that reaches the function is stalled. */
    gadget.on_plugged = plugged;
    gadget.on_command = command;
    state.ly = state.ry = ~0;  /* sticks at rest: evdev 0 */
    return ffs_main(&gadget, argc, argv);
}
