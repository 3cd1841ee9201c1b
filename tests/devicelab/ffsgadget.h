/* What the lab's FunctionFS devices share: a configfs gadget with one FunctionFS function, its
 * descriptors at full and high speed, plugging into and out of a dummy_hcd controller, endpoint
 * 0's events and replies, one thread reading the interrupt OUT endpoint and one writing the
 * interrupt IN endpoint (the newest report of each kind wins), the control FIFO and the log.
 *
 * The log: "<ms> <what> key=value ... us=<µs>", both since the program started (CLOCK_MONOTONIC).
 */
#ifndef FFSGADGET_H
#define FFSGADGET_H

#include <linux/usb/ch9.h>
#include <stddef.h>
#include <sys/types.h>

void ffs_log_open(const char *path);
void note(const char *format, ...) __attribute__((format(printf, 1, 2)));
void die(const char *what) __attribute__((noreturn));
/* "aa,bb,cc": a report's bytes as one log value. */
const char *hex_bytes(const unsigned char *data, size_t size, char *out, size_t room);

struct ffs_endpoint {
    unsigned char address;        /* 0x81: IN; 0x02: OUT */
    unsigned short max_packet;
    unsigned char fs_interval;    /* bInterval at full speed (ms) */
    unsigned char hs_interval;    /* at high speed (2^(n-1) microframes) */
};

struct ffs_gadget {
    /* Set by the device before ffs_gadget_create. */
    const char *name;             /* the configfs gadget and FunctionFS instance */
    unsigned short vendor, product, bcd_device;
    unsigned char device_class, device_subclass, device_protocol;
    const char *manufacturer, *product_name, *serial;
    const char *max_speed;        /* "full-speed", "high-speed" */
    unsigned char interface_class, interface_subclass, interface_protocol;
    const unsigned char *class_descriptor;  /* inside the interface's descriptors, or NULL */
    size_t class_descriptor_size;
    struct ffs_endpoint in, out;  /* interrupt IN is ep1, interrupt OUT is ep2 */
    /* Called on the OUT thread with each transfer received. */
    void (*on_output)(const unsigned char *data, size_t size);

    /* Kept by ffsgadget.c. */
    char mount[128], udc[64];
    int ep0, ep_in, ep_out;
    int plugged;
};

void ffs_gadget_create(struct ffs_gadget *g);
int ffs_gadget_plug(struct ffs_gadget *g);      /* binds the first free UDC; 0 or -1 */
void ffs_gadget_unplug(struct ffs_gadget *g);
void ffs_gadget_destroy(struct ffs_gadget *g);
/* Reads endpoint 0's next event; ENABLE opens the data endpoints and starts their threads.
 * Returns the event's type, or -1. */
int ffs_gadget_event(struct ffs_gadget *g, struct usb_ctrlrequest *setup);
const char *ffs_event_name(int type);

/* The answers to a SETUP: data for an IN request, the data of an OUT request (or its status
 * stage when it has none), or a stall. */
void ffs_reply(struct ffs_gadget *g, const void *data, size_t size);
ssize_t ffs_receive(struct ffs_gadget *g, void *data, size_t size);
void ffs_stall(struct ffs_gadget *g, const struct usb_ctrlrequest *setup);

/* Queues an input report of kind SLOT (0..3) on the IN endpoint, replacing one of that kind not
 * yet sent. */
void ffs_send(struct ffs_gadget *g, int slot, const void *report, size_t size);

/* The control FIFO: one command a line. Returns its descriptor; ffs_control_lines calls
 * HANDLE for each whole line read. */
int ffs_control_open(const char *path);
void ffs_control_lines(int fd, void (*handle)(char *line));

#endif
