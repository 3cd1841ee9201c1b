/* A direct-drive wheel base that speaks the USB HID PID force-feedback protocol, made with
 * FunctionFS on the guest's dummy USB controller, so that the kernel's own usbhid and hid-pidff
 * drive it as they drive a real base.
 *
 *   piddev LOG CONTROL
 *
 * It presents a joystick with a steering axis X (-32768..32767), the accelerator on Y
 * (-32768..32767: 0 released, -32768 floored, the travel Zorbo's default throttle reads), the
 * brake on Z and the clutch on Rz (0..255, 0 released), 16 buttons, and the PID reports: Set
 * Effect, Set Envelope, Set Condition, Set Periodic, Set Constant Force, Set Ramp Force, Effect
 * Operation, Block Free, Device Control, Device Gain (output), Create New Effect, PID Block Load,
 * PID Pool (feature) and PID State (input). Output reports arrive on its interrupt OUT endpoint,
 * as on real bases; feature reports as SET_REPORT and GET_REPORT on endpoint 0. Effect block 1
 * is the base's own centring spring (hid-pidff then offers autocentre); effects get 2..40.
 *
 * CONTROL is a FIFO taking one command a line:
 *   axis CODE VALUE   moves an axis (CODE as in linux/input-event-codes.h: 0 X, 1 Y, 2 Z, 5 RZ)
 *   button N 0|1      releases or presses button N (1..16)
 *   mark LABEL        writes "mark label=LABEL" to the log (where a scenario's part begins)
 *   unplug, plug      unbinds the gadget from its controller and binds it again
 *   quit              unplugs, removes the gadget and ends the program
 *
 * LOG gets one line per event, "<ms> <what> key=value ... us=<µs>":
 *   out name=REPORT bytes=.. FIELDS      an output report on the interrupt OUT endpoint
 *   set-report type=output|feature name=REPORT bytes=.. FIELDS     one on endpoint 0
 *   get-report type=.. name=REPORT bytes=.. FIELDS                 what the host asked and got
 *   plugged, unplugged, usb event=bind|unbind|enable|disable|suspend|resume, mark label=,
 *   axis code= value=, button number= value=
 * REPORT and its FIELDS:
 *   set-effect block= type= duration=infinite|MS gain= trigger_button= trigger_repeat=
 *              sample_period= start_delay= axis_x= direction_enable= direction=
 *   set-envelope block= attack_level= attack_time= fade_level= fade_time=
 *   set-condition block= axis= center= positive_coefficient= negative_coefficient=
 *              positive_saturation= negative_saturation= dead_band=
 *   set-periodic block= magnitude= offset= phase= period=      (period in ms)
 *   set-constant block= magnitude=     set-ramp block= start= end=
 *   effect-operation block= op=start|solo|stop loop_count=
 *   block-free block=     device-control command=     device-gain gain=
 *   create-new-effect type= byte_count=     block-load block= status= ram_available=
 *   pid-pool ram_pool_size= simultaneous_max= device_managed_pool= shared_parameter_blocks=
 * Magnitudes and levels are in the descriptor's units, 0..10000 (offsets and signed levels
 * -10000..10000), phase and direction in hundredths of a degree, times in ms.
 */
#define _GNU_SOURCE
#include "ffsgadget.h"

#include <linux/hid.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum {
    IN_CONTROLS = 0x01, IN_PID_STATE = 0x02,
    OUT_SET_EFFECT = 0x11, OUT_SET_ENVELOPE, OUT_SET_CONDITION, OUT_SET_PERIODIC, OUT_SET_CONSTANT,
    OUT_SET_RAMP, OUT_EFFECT_OPERATION = 0x1a, OUT_BLOCK_FREE, OUT_DEVICE_CONTROL, OUT_DEVICE_GAIN,
    FEATURE_CREATE_NEW_EFFECT = 0x21, FEATURE_BLOCK_LOAD, FEATURE_PID_POOL,
};

#define EFFECT_TYPES 0x09, 0x26, 0x09, 0x27, 0x09, 0x30, 0x09, 0x31, 0x09, 0x32, 0x09, 0x33, 0x09, 0x34, \
                     0x09, 0x40, 0x09, 0x41, 0x09, 0x42, 0x09, 0x43
#define BLOCK_INDEX(main) 0x09, 0x22, 0x15, 0x01, 0x25, 0x28, 0x75, 0x08, 0x95, 0x01, main, 0x02
#define MS_UNIT 0x66, 0x03, 0x10, 0x55, 0x0d  /* Unit (seconds), Unit Exponent (-3) */
#define NO_UNIT 0x65, 0x00, 0x55, 0x00

/* Written from the HID usage tables' Generic Desktop, Button and PID pages and the PID class's
 * report layouts: one application collection holding the controls and, each in a logical
 * collection named by its report's usage, the force-feedback reports. */
static const unsigned char report_descriptor[] = {
    0x05, 0x01, 0x09, 0x04, 0xa1, 0x01,          /* Generic Desktop, Joystick, Application */
    0x85, IN_CONTROLS,
    0x09, 0x01, 0xa1, 0x00,                      /*   Pointer, Physical */
    0x09, 0x30, 0x09, 0x31,                      /*     X (steering), Y (accelerator) */
    0x16, 0x00, 0x80, 0x26, 0xff, 0x7f, 0x75, 0x10, 0x95, 0x02, 0x81, 0x02,
    0x09, 0x32, 0x09, 0x35,                      /*     Z (brake), Rz (clutch) */
    0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x02, 0x81, 0x02,
    0xc0,
    0x05, 0x09, 0x19, 0x01, 0x29, 0x10,          /*   Buttons 1..16 */
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x10, 0x81, 0x02,

    0x05, 0x0f,                                  /*   Physical Interface Device page */
    0x09, 0x92, 0xa1, 0x02, 0x85, IN_PID_STATE,  /*   PID State */
    0x09, 0x9f, 0x09, 0xa0, 0x09, 0xa4, 0x09, 0xa5, 0x09, 0xa6,  /* paused, actuators enabled, */
    0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x05, 0x81, 0x02,  /* safety, override, power */
    0x95, 0x03, 0x81, 0x03,
    0x09, 0x94, 0x95, 0x01, 0x81, 0x02,          /*     Effect Playing */
    0x09, 0x22, 0x15, 0x01, 0x25, 0x28, 0x75, 0x07, 0x95, 0x01, 0x81, 0x02,
    0xc0,

    0x09, 0x21, 0xa1, 0x02, 0x85, OUT_SET_EFFECT,  /* Set Effect */
    BLOCK_INDEX(0x91),
    0x09, 0x25, 0xa1, 0x02, EFFECT_TYPES,        /*     Effect Type */
    0x15, 0x01, 0x25, 0x0b, 0x75, 0x08, 0x95, 0x01, 0x91, 0x00,
    0xc0,
    0x09, 0x50, 0x09, 0x54, 0x09, 0x51, 0x09, 0xa7,  /* Duration, Trigger Repeat, Sample Period, Start Delay */
    0x15, 0x00, 0x26, 0xff, 0x7f, MS_UNIT, 0x75, 0x10, 0x95, 0x04, 0x91, 0x02, NO_UNIT,
    0x09, 0x52, 0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x01, 0x91, 0x02,  /* Gain */
    0x09, 0x53, 0x15, 0x01, 0x25, 0x10, 0x91, 0x02,                              /* Trigger Button */
    0x09, 0x55, 0xa1, 0x02,                      /*     Axes Enable: X */
    0x05, 0x01, 0x09, 0x30, 0x15, 0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x01, 0x91, 0x02,
    0xc0,
    0x05, 0x0f, 0x09, 0x56, 0x91, 0x02,          /*     Direction Enable */
    0x95, 0x06, 0x91, 0x03,
    0x09, 0x57, 0xa1, 0x02,                      /*     Direction: Ordinal instance 1 */
    0x0b, 0x01, 0x00, 0x0a, 0x00,
    0x15, 0x00, 0x27, 0x9f, 0x8c, 0x00, 0x00, 0x75, 0x10, 0x95, 0x01, 0x91, 0x02,
    0xc0,
    0xc0,

    0x09, 0x5a, 0xa1, 0x02, 0x85, OUT_SET_ENVELOPE,  /* Set Envelope */
    BLOCK_INDEX(0x91),
    0x09, 0x5b, 0x09, 0x5d, 0x15, 0x00, 0x26, 0x10, 0x27, 0x75, 0x10, 0x95, 0x02, 0x91, 0x02,
    0x09, 0x5c, 0x09, 0x5e, 0x26, 0xff, 0x7f, MS_UNIT, 0x91, 0x02, NO_UNIT,
    0xc0,

    0x09, 0x5f, 0xa1, 0x02, 0x85, OUT_SET_CONDITION,  /* Set Condition */
    BLOCK_INDEX(0x91),
    0x09, 0x23, 0x15, 0x00, 0x25, 0x01, 0x75, 0x04, 0x95, 0x01, 0x91, 0x02,  /* Parameter Block Offset */
    0x91, 0x03,
    0x09, 0x60, 0x09, 0x61, 0x09, 0x62,          /*     CP Offset, Positive and Negative Coefficient */
    0x16, 0xf0, 0xd8, 0x26, 0x10, 0x27, 0x75, 0x10, 0x95, 0x03, 0x91, 0x02,
    0x09, 0x63, 0x09, 0x64, 0x09, 0x65,          /*     Saturations, Dead Band */
    0x15, 0x00, 0x26, 0x10, 0x27, 0x91, 0x02,
    0xc0,

    0x09, 0x6e, 0xa1, 0x02, 0x85, OUT_SET_PERIODIC,  /* Set Periodic */
    BLOCK_INDEX(0x91),
    0x09, 0x70, 0x15, 0x00, 0x26, 0x10, 0x27, 0x75, 0x10, 0x95, 0x01, 0x91, 0x02,  /* Magnitude */
    0x09, 0x6f, 0x16, 0xf0, 0xd8, 0x26, 0x10, 0x27, 0x91, 0x02,                  /* Offset */
    0x09, 0x71, 0x15, 0x00, 0x27, 0x9f, 0x8c, 0x00, 0x00, 0x91, 0x02,            /* Phase */
    0x09, 0x72, 0x26, 0xff, 0x7f, MS_UNIT, 0x91, 0x02, NO_UNIT,                  /* Period */
    0xc0,

    0x09, 0x73, 0xa1, 0x02, 0x85, OUT_SET_CONSTANT,  /* Set Constant Force */
    BLOCK_INDEX(0x91),
    0x09, 0x70, 0x16, 0xf0, 0xd8, 0x26, 0x10, 0x27, 0x75, 0x10, 0x91, 0x02,
    0xc0,

    0x09, 0x74, 0xa1, 0x02, 0x85, OUT_SET_RAMP,  /* Set Ramp Force */
    BLOCK_INDEX(0x91),
    0x09, 0x75, 0x09, 0x76, 0x16, 0xf0, 0xd8, 0x26, 0x10, 0x27, 0x75, 0x10, 0x95, 0x02, 0x91, 0x02,
    0xc0,

    0x09, 0x77, 0xa1, 0x02, 0x85, OUT_EFFECT_OPERATION,  /* Effect Operation */
    BLOCK_INDEX(0x91),
    0x09, 0x78, 0xa1, 0x02,                      /*     Start, Start Solo, Stop */
    0x09, 0x79, 0x09, 0x7a, 0x09, 0x7b, 0x15, 0x01, 0x25, 0x03, 0x91, 0x00,
    0xc0,
    0x09, 0x7c, 0x15, 0x00, 0x26, 0xff, 0x00, 0x91, 0x02,  /* Loop Count */
    0xc0,

    0x09, 0x90, 0xa1, 0x02, 0x85, OUT_BLOCK_FREE,  /* PID Block Free */
    BLOCK_INDEX(0x91),
    0xc0,

    0x09, 0x95, 0xa1, 0x02, 0x85, OUT_DEVICE_CONTROL,  /* PID Device Control */
    0x09, 0x96, 0xa1, 0x02,
    0x09, 0x97, 0x09, 0x98, 0x09, 0x99, 0x09, 0x9a, 0x09, 0x9b, 0x09, 0x9c,
    0x15, 0x01, 0x25, 0x06, 0x75, 0x08, 0x95, 0x01, 0x91, 0x00,
    0xc0,
    0xc0,

    0x09, 0x7d, 0xa1, 0x02, 0x85, OUT_DEVICE_GAIN,  /* Device Gain */
    0x09, 0x7e, 0x15, 0x00, 0x26, 0xff, 0x00, 0x75, 0x08, 0x95, 0x01, 0x91, 0x02,
    0xc0,

    0x09, 0xab, 0xa1, 0x02, 0x85, FEATURE_CREATE_NEW_EFFECT,  /* Create New Effect */
    0x09, 0x25, 0xa1, 0x02, EFFECT_TYPES,
    0x15, 0x01, 0x25, 0x0b, 0x75, 0x08, 0x95, 0x01, 0xb1, 0x00,
    0xc0,
    0x05, 0x01, 0x09, 0x3b, 0x15, 0x00, 0x26, 0xff, 0x01, 0x75, 0x10, 0xb1, 0x02,  /* Byte Count */
    0x05, 0x0f,
    0xc0,

    0x09, 0x89, 0xa1, 0x02, 0x85, FEATURE_BLOCK_LOAD,  /* PID Block Load */
    BLOCK_INDEX(0xb1),
    0x09, 0x8b, 0xa1, 0x02,                      /*     Success, Full, Error */
    0x09, 0x8c, 0x09, 0x8d, 0x09, 0x8e, 0x15, 0x01, 0x25, 0x03, 0xb1, 0x00,
    0xc0,
    0x09, 0xac, 0x15, 0x00, 0x27, 0xff, 0xff, 0x00, 0x00, 0x75, 0x10, 0xb1, 0x02,  /* RAM Pool Available */
    0xc0,

    0x09, 0x7f, 0xa1, 0x02, 0x85, FEATURE_PID_POOL,  /* PID Pool */
    0x09, 0x80, 0x15, 0x00, 0x27, 0xff, 0xff, 0x00, 0x00, 0x75, 0x10, 0x95, 0x01, 0xb1, 0x02,
    0x09, 0x83, 0x26, 0xff, 0x00, 0x75, 0x08, 0xb1, 0x02,          /* Simultaneous Effects Max */
    0x09, 0xa9, 0x09, 0xaa, 0x25, 0x01, 0x75, 0x01, 0x95, 0x02, 0xb1, 0x02,  /* Device Managed Pool, Shared Parameter Blocks */
    0x75, 0x06, 0x95, 0x01, 0xb1, 0x03,
    0xc0,
    0xc0,
};

static const unsigned char hid_descriptor[] = {
    9, HID_DT_HID, 0x11, 0x01, 0, 1, HID_DT_REPORT, sizeof report_descriptor & 0xff, sizeof report_descriptor >> 8,
};

static const char *const effect_types[] = {"none", "constant", "ramp", "square", "sine", "triangle", "saw_up",
                                           "saw_down", "spring", "damper", "inertia", "friction"};
static const char *const operations[] = {"none", "start", "solo", "stop"};
static const char *const device_commands[] = {"none", "enable-actuators", "disable-actuators", "stop-all",
                                              "reset", "pause", "continue"};
static const char *const load_statuses[] = {"none", "success", "full", "error"};

#define BLOCKS 40          /* effect block indices 1..40 */
#define SPRING_BLOCK 1     /* the base's own centring spring */
#define POOL_BYTES 4096
#define BLOCK_BYTES 64     /* the parameter blocks one effect takes */
#define SIMULTANEOUS 16

static struct ffs_gadget gadget = {
    .name = "zorbo_pid", .vendor = 0x1209, .product = 0x5a11, .bcd_device = 0x0100,
    .manufacturer = "Zorbo Lab", .product_name = "PID Wheel", .serial = "ZL-PID-0001",
    .max_speed = "full-speed",
    .interface_class = USB_CLASS_HID,
    .class_descriptor = hid_descriptor, .class_descriptor_size = sizeof hid_descriptor,
    .in = {0x81, 64, 1, 4}, .out = {0x02, 64, 1, 4},
};

static struct {
    int16_t x, y;
    uint8_t z, rz;
    uint16_t buttons;
    struct { int allocated, playing, type; } blocks[BLOCKS + 1];
    uint8_t load_block, load_status;
    int actuators, paused;
} state;

static unsigned u16(const unsigned char *p) { return p[0] | p[1] << 8; }
static int s16(const unsigned char *p) { return (int16_t)(p[0] | p[1] << 8); }

static const char *name_of(const char *const *names, size_t count, unsigned value)
{
    return value < count ? names[value] : "invalid";
}
#define NAME(table, value) name_of(table, sizeof table / sizeof *table, value)

static int ram_available(void)
{
    int used = 0;
    for (int b = 1; b <= BLOCKS; ++b)
        used += state.blocks[b].allocated;
    return POOL_BYTES - used * BLOCK_BYTES;
}

static void reset_blocks(void)
{
    memset(state.blocks, 0, sizeof state.blocks);
    state.blocks[SPRING_BLOCK].allocated = 1;
    state.blocks[SPRING_BLOCK].type = 8;
}

/* --- input reports */

static void send_controls(void)
{
    unsigned char r[9] = {IN_CONTROLS, (uint8_t)state.x, (uint8_t)(state.x >> 8), (uint8_t)state.y,
                          (uint8_t)(state.y >> 8), state.z, state.rz, (uint8_t)state.buttons,
                          (uint8_t)(state.buttons >> 8)};
    ffs_send(&gadget, 0, r, sizeof r);
}

static size_t pid_state(unsigned char *r)
{
    int playing = 0;
    for (int b = 2; b <= BLOCKS && !playing; ++b)
        if (state.blocks[b].playing)
            playing = b;
    r[0] = IN_PID_STATE;
    r[1] = (uint8_t)(state.paused | state.actuators << 1 | 1 << 2 | 1 << 4);  /* safety switch, power */
    r[2] = (uint8_t)((playing ? 1 : 0) | (playing ? playing : 1) << 1);
    return 3;
}

static void send_pid_state(void)
{
    unsigned char r[3];
    ffs_send(&gadget, 1, r, pid_state(r));
}

/* --- output and feature reports */

static void play(int block, int op)
{
    if (block < 1 || block > BLOCKS)
        return;
    if (op == 2)
        for (int b = 1; b <= BLOCKS; ++b)
            state.blocks[b].playing = 0;
    state.blocks[block].playing = op == 1 || op == 2;
}

/* Applies one output or feature report and writes its fields into FIELDS. */
static const char *apply(const unsigned char *r, size_t n, char *fields, size_t room)
{
    fields[0] = 0;
    if (n < 2)
        return "short";
    switch (r[0]) {
    case OUT_SET_EFFECT:
        if (n < 16)
            return "short";
        if (u16(r + 3) == 0xffff)
            snprintf(fields, room, "block=%u type=%s duration=infinite", r[1], NAME(effect_types, r[2]));
        else
            snprintf(fields, room, "block=%u type=%s duration=%u", r[1], NAME(effect_types, r[2]), u16(r + 3));
        snprintf(fields + strlen(fields), room - strlen(fields),
                 " gain=%u trigger_button=%u trigger_repeat=%u sample_period=%u start_delay=%u axis_x=%u "
                 "direction_enable=%u direction=%u",
                 r[11], r[12], u16(r + 5), u16(r + 7), u16(r + 9), r[13] & 1, (r[13] >> 1) & 1, u16(r + 14));
        return "set-effect";
    case OUT_SET_ENVELOPE:
        if (n < 10)
            return "short";
        snprintf(fields, room, "block=%u attack_level=%u attack_time=%u fade_level=%u fade_time=%u", r[1],
                 u16(r + 2), u16(r + 6), u16(r + 4), u16(r + 8));
        return "set-envelope";
    case OUT_SET_CONDITION:
        if (n < 15)
            return "short";
        snprintf(fields, room,
                 "block=%u axis=%u center=%d positive_coefficient=%d negative_coefficient=%d "
                 "positive_saturation=%u negative_saturation=%u dead_band=%u",
                 r[1], r[2] & 0x0f, s16(r + 3), s16(r + 5), s16(r + 7), u16(r + 9), u16(r + 11), u16(r + 13));
        return "set-condition";
    case OUT_SET_PERIODIC:
        if (n < 10)
            return "short";
        snprintf(fields, room, "block=%u magnitude=%u offset=%d phase=%u period=%u", r[1], u16(r + 2), s16(r + 4),
                 u16(r + 6), u16(r + 8));
        return "set-periodic";
    case OUT_SET_CONSTANT:
        if (n < 4)
            return "short";
        snprintf(fields, room, "block=%u magnitude=%d", r[1], s16(r + 2));
        return "set-constant";
    case OUT_SET_RAMP:
        if (n < 6)
            return "short";
        snprintf(fields, room, "block=%u start=%d end=%d", r[1], s16(r + 2), s16(r + 4));
        return "set-ramp";
    case OUT_EFFECT_OPERATION:
        if (n < 4)
            return "short";
        play(r[1], r[2]);
        send_pid_state();
        snprintf(fields, room, "block=%u op=%s loop_count=%u", r[1], NAME(operations, r[2]), r[3]);
        return "effect-operation";
    case OUT_BLOCK_FREE:
        if (r[1] >= 2 && r[1] <= BLOCKS)
            memset(&state.blocks[r[1]], 0, sizeof state.blocks[0]);
        snprintf(fields, room, "block=%u", r[1]);
        return "block-free";
    case OUT_DEVICE_CONTROL:
        if (r[1] == 1 || r[1] == 2)
            state.actuators = r[1] == 1;
        else if (r[1] == 3)
            for (int b = 1; b <= BLOCKS; ++b)
                state.blocks[b].playing = 0;
        else if (r[1] == 4)
            reset_blocks();
        else if (r[1] == 5 || r[1] == 6)
            state.paused = r[1] == 5;
        snprintf(fields, room, "command=%s", NAME(device_commands, r[1]));
        return "device-control";
    case OUT_DEVICE_GAIN:
        snprintf(fields, room, "gain=%u", r[1]);
        return "device-gain";
    case FEATURE_CREATE_NEW_EFFECT: {
        if (n < 4)
            return "short";
        int block = 0;
        for (int b = 2; b <= BLOCKS && !block; ++b)
            if (!state.blocks[b].allocated)
                block = b;
        if (block && r[1] >= 1 && r[1] <= 11 && ram_available() >= BLOCK_BYTES) {
            state.blocks[block].allocated = 1;
            state.blocks[block].type = r[1];
            state.load_block = (uint8_t)block;
            state.load_status = 1;
        } else {
            state.load_block = 0;
            state.load_status = r[1] >= 1 && r[1] <= 11 ? 2 : 3;
        }
        snprintf(fields, room, "type=%s byte_count=%u allocated=%u", NAME(effect_types, r[1]), u16(r + 2),
                 state.load_block);
        return "create-new-effect";
    }
    default:
        return "unknown";
    }
}

static void log_report(const char *what, const char *type, const unsigned char *r, size_t n)
{
    char fields[512], hex[256];
    const char *name = apply(r, n, fields, sizeof fields);
    note("%s%s%s name=%s bytes=%s %s", what, type ? " type=" : "", type ? type : "", name,
         hex_bytes(r, n, hex, sizeof hex), fields);
}

static pthread_mutex_t state_lock = PTHREAD_MUTEX_INITIALIZER;

static void on_output(const unsigned char *data, size_t size)
{
    pthread_mutex_lock(&state_lock);
    log_report("out", NULL, data, size);
    pthread_mutex_unlock(&state_lock);
}

/* The report GET_REPORT asks for, as the base holds it now; 0 when there is none. */
static size_t current_report(int type, int id, unsigned char *r, char *fields, size_t room)
{
    fields[0] = 0;
    if (type == 1 && id == IN_CONTROLS) {
        unsigned char c[9] = {IN_CONTROLS, (uint8_t)state.x, (uint8_t)(state.x >> 8), (uint8_t)state.y,
                              (uint8_t)(state.y >> 8), state.z, state.rz, (uint8_t)state.buttons,
                              (uint8_t)(state.buttons >> 8)};
        memcpy(r, c, sizeof c);
        return sizeof c;
    }
    if (type == 1 && id == IN_PID_STATE)
        return pid_state(r);
    if (type == 3 && id == FEATURE_BLOCK_LOAD) {
        int available = ram_available();
        r[0] = FEATURE_BLOCK_LOAD;
        r[1] = state.load_block;
        r[2] = state.load_status;
        r[3] = (uint8_t)available;
        r[4] = (uint8_t)(available >> 8);
        snprintf(fields, room, "block=%u status=%s ram_available=%d", state.load_block,
                 NAME(load_statuses, state.load_status), available);
        return 5;
    }
    if (type == 3 && id == FEATURE_PID_POOL) {
        r[0] = FEATURE_PID_POOL;
        r[1] = POOL_BYTES & 0xff;
        r[2] = POOL_BYTES >> 8;
        r[3] = SIMULTANEOUS;
        r[4] = 1;  /* the device manages its pool; parameter blocks are not shared */
        snprintf(fields, room, "ram_pool_size=%d simultaneous_max=%d device_managed_pool=1 shared_parameter_blocks=0",
                 POOL_BYTES, SIMULTANEOUS);
        return 5;
    }
    if (type == 3 && id == FEATURE_CREATE_NEW_EFFECT) {
        memset(r, 0, 4);
        r[0] = FEATURE_CREATE_NEW_EFFECT;
        return 4;
    }
    return 0;
}

static const char *report_type(int type)
{
    return type == 1 ? "input" : type == 2 ? "output" : type == 3 ? "feature" : "unknown";
}

static const char *report_name(int type, int id)
{
    if (type == 1)
        return id == IN_CONTROLS ? "controls" : id == IN_PID_STATE ? "pid-state" : "unknown";
    return id == FEATURE_BLOCK_LOAD ? "block-load" : id == FEATURE_PID_POOL ? "pid-pool"
         : id == FEATURE_CREATE_NEW_EFFECT ? "create-new-effect" : "unknown";
}

static void setup(const struct usb_ctrlrequest *s)
{
    unsigned value = s->wValue, length = s->wLength;
    if (s->bRequestType == (USB_DIR_IN | USB_RECIP_INTERFACE) && s->bRequest == USB_REQ_GET_DESCRIPTOR) {
        if (value >> 8 == HID_DT_REPORT) {
            note("setup request=get-descriptor descriptor=report length=%u", length);
            ffs_reply(&gadget, report_descriptor, sizeof report_descriptor);
            return;
        }
        if (value >> 8 == HID_DT_HID) {
            ffs_reply(&gadget, hid_descriptor, sizeof hid_descriptor);
            return;
        }
    } else if ((s->bRequestType & USB_TYPE_MASK) == USB_TYPE_CLASS) {
        unsigned char r[64], data[64];
        char fields[256], hex[256];
        size_t n;
        switch (s->bRequest) {
        case HID_REQ_GET_REPORT:
            pthread_mutex_lock(&state_lock);
            n = current_report(value >> 8, value & 0xff, r, fields, sizeof fields);
            pthread_mutex_unlock(&state_lock);
            if (!n)
                break;
            note("get-report type=%s name=%s bytes=%s %s", report_type(value >> 8),
                 report_name(value >> 8, value & 0xff), hex_bytes(r, n, hex, sizeof hex), fields);
            ffs_reply(&gadget, r, n);
            return;
        case HID_REQ_SET_REPORT: {
            ssize_t got = ffs_receive(&gadget, data, length < sizeof data ? length : sizeof data);
            if (got > 0) {
                pthread_mutex_lock(&state_lock);
                log_report("set-report", report_type(value >> 8), data, (size_t)got);
                pthread_mutex_unlock(&state_lock);
            }
            return;
        }
        case HID_REQ_SET_IDLE:
        case HID_REQ_SET_PROTOCOL:
            note("setup request=%s value=%u", s->bRequest == HID_REQ_SET_IDLE ? "set-idle" : "set-protocol", value);
            ffs_receive(&gadget, NULL, 0);
            return;
        case HID_REQ_GET_IDLE:
        case HID_REQ_GET_PROTOCOL:
            r[0] = s->bRequest == HID_REQ_GET_PROTOCOL;
            ffs_reply(&gadget, r, 1);
            return;
        }
    }
    ffs_stall(&gadget, s);
}

/* --- the control FIFO */

/* Axes and buttons; ffsgadget.c takes mark, unplug, plug and quit. */
static int command(char *line)
{
    int code, value;
    if (sscanf(line, "axis %d %d", &code, &value) == 2) {
        pthread_mutex_lock(&state_lock);
        if (code == 0)
            state.x = (int16_t)(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
        else if (code == 1)
            state.y = (int16_t)(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
        else if (code == 2)
            state.z = (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
        else if (code == 5)
            state.rz = (uint8_t)(value < 0 ? 0 : value > 255 ? 255 : value);
        send_controls();
        pthread_mutex_unlock(&state_lock);
        note("axis code=%d value=%d", code, value);
    } else if (sscanf(line, "button %d %d", &code, &value) == 2 && code >= 1 && code <= 16) {
        pthread_mutex_lock(&state_lock);
        state.buttons = (uint16_t)(value ? state.buttons | 1u << (code - 1) : state.buttons & ~(1u << (code - 1)));
        send_controls();
        pthread_mutex_unlock(&state_lock);
        note("button number=%d value=%d", code, value);
    } else {
        return 0;
    }
    return 1;
}

static void plugged(void)
{
    pthread_mutex_lock(&state_lock);
    send_controls();
    pthread_mutex_unlock(&state_lock);
}

int main(int argc, char **argv)
{
    gadget.on_output = on_output;
    gadget.on_setup = setup;
    gadget.on_plugged = plugged;
    gadget.on_command = command;
    reset_blocks();
    return ffs_main(&gadget, argc, argv);
}
