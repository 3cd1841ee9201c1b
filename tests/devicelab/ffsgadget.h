/* What the lab's FunctionFS devices share: a configfs gadget with one FunctionFS function, its
 * descriptors at full and high speed, plugging into and out of a dummy_hcd controller, endpoint
 * 0's events and replies, one thread reading the interrupt OUT endpoint and one writing the
 * interrupt IN endpoint (the newest report of each kind wins), and the program around them:
 * its command line "PROGRAM LOG CONTROL", the control commands every such device takes (mark,
 * unplug, plug, quit) and the lines they log (labdev.h: the log and the FIFO themselves).
 */
#ifndef FFSGADGET_H
#define FFSGADGET_H

#include "labdev.h"

#include <linux/usb/ch9.h>
#include <stddef.h>
#include <sys/types.h>

struct ffs_endpoint {
    unsigned char address;        /* 0x81: IN; 0x02: OUT */
    unsigned short max_packet;
    unsigned char fs_interval;    /* bInterval at full speed (ms) */
    unsigned char hs_interval;    /* at high speed (2^(n-1) microframes) */
};

struct ffs_gadget {
    /* Set by the device before ffs_main. */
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
    /* Called with each SETUP endpoint 0 hands over; NULL stalls every one. */
    void (*on_setup)(const struct usb_ctrlrequest *setup);
    /* Called when the host enables the endpoints after a plug: the first input report goes now. */
    void (*on_plugged)(void);
    /* The device's own control commands; returns 0 for a line it does not take. */
    int (*on_command)(char *line);

    /* Kept by ffsgadget.c. */
    char mount[128], udc[64];
    int ep0, ep_in, ep_out;
    int plugged;
};

/* The answers to a SETUP: data for an IN request, the data of an OUT request (or its status
 * stage when it has none), or a stall (logged as "setup request=stalled type= request= value=
 * length="). */
void ffs_reply(struct ffs_gadget *g, const void *data, size_t size);
ssize_t ffs_receive(struct ffs_gadget *g, void *data, size_t size);
void ffs_stall(struct ffs_gadget *g, const struct usb_ctrlrequest *setup);

/* Queues an input report of kind SLOT (0..3) on the IN endpoint, replacing one of that kind not
 * yet sent. */
void ffs_send(struct ffs_gadget *g, int slot, const void *report, size_t size);

/* The whole program: "PROGRAM LOG CONTROL", the gadget made and plugged, endpoint 0 and the
 * control FIFO served until "quit", the gadget removed. Besides the device's own commands the
 * FIFO takes
 *   mark LABEL     logs "mark label=LABEL"
 *   unplug, plug   unbinds the gadget from its controller ("unplugged") and binds it again
 *                  ("plugged udc=" once the host enables it; "plug-failed errno=" if none is free)
 *   quit           unplugs, removes the gadget and ends the program
 * and the log gets "usb event=bind|unbind|enable|disable|suspend|resume" for endpoint 0's events
 * (SETUPs go to on_setup). Returns main's exit status. */
int ffs_main(struct ffs_gadget *g, int argc, char **argv);

#endif
