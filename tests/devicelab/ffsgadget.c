/* The FunctionFS plumbing of the lab's USB devices (piddev, xboxdev): see ffsgadget.h. */
#define _GNU_SOURCE
#include "ffsgadget.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/usb/functionfs.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

/* Root of the configfs USB gadget tree. Each gadget is a directory named g->name under it, and
   writing that directory's attribute files is how the device is described. */
#define GADGETS "/sys/kernel/config/usb_gadget"

/* --- configfs */

static void put(const char *path, const char *value)
{
    /* Opens and writes the whole value in one write(), because each configfs attribute takes its
       value from a single write. A failed write is fatal only when the value is not empty. */
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        die(path);
    ssize_t n = write(fd, value, strlen(value));
    if (n < 0 && strlen(value) > 0)
        die(path);
    close(fd);
}

/* Joins DIR and FILE and formats the value. snprintf and vsnprintf silently cut them at 512 and
   256 bytes. */
static void putf(const char *dir, const char *file, const char *format, ...)
{
    char path[512], value[256];
    snprintf(path, sizeof path, "%s/%s", dir, file);
    va_list args;
    va_start(args, format);
    vsnprintf(value, sizeof value, format, args);
    va_end(args);
    put(path, value);
}

/* FORMAT takes two %s, the gadget name and the rest of the path. A directory that already exists
   is reused rather than treated as fatal. */
static void make_dir(const char *format, const char *name, const char *rest)
{
    char path[512];
    snprintf(path, sizeof path, format, name, rest);
    if (mkdir(path, 0755) < 0 && errno != EEXIST)
        die(path);
}

/* Works top-down, because each directory must exist before files are written in it. The order is
   the gadget, its ids and US-English (0x409) strings, configuration c.1, and then the FunctionFS
   function, which joins c.1 through a symlink. */
static void configure(const struct ffs_gadget *g)
{
    char dir[256];
    snprintf(dir, sizeof dir, GADGETS "/%s", g->name);
    /* An empty REST creates the gadget directory itself, which configfs fills with attribute files
       such as idVendor. */
    make_dir(GADGETS "/%s%s", g->name, "");
    putf(dir, "idVendor", "0x%04x", g->vendor);
    putf(dir, "idProduct", "0x%04x", g->product);
    putf(dir, "bcdDevice", "0x%04x", g->bcd_device);
    putf(dir, "bcdUSB", "0x0200");
    putf(dir, "bDeviceClass", "0x%02x", g->device_class);
    putf(dir, "bDeviceSubClass", "0x%02x", g->device_subclass);
    putf(dir, "bDeviceProtocol", "0x%02x", g->device_protocol);
    putf(dir, "bMaxPacketSize0", "64");
    if (g->max_speed)
        putf(dir, "max_speed", "%s", g->max_speed);
    make_dir(GADGETS "/%s%s", g->name, "/strings/0x409");
    putf(dir, "strings/0x409/manufacturer", "%s", g->manufacturer);
    putf(dir, "strings/0x409/product", "%s", g->product_name);
    putf(dir, "strings/0x409/serialnumber", "%s", g->serial);
    make_dir(GADGETS "/%s%s", g->name, "/configs/c.1");
    make_dir(GADGETS "/%s%s", g->name, "/configs/c.1/strings/0x409");
    putf(dir, "configs/c.1/strings/0x409/configuration", "Zorbo Lab");
    /* 500 mA and bmAttributes 0x80, the bit USB requires set in every configuration descriptor. No
       self-powered or remote-wakeup bits are set. */
    putf(dir, "configs/c.1/MaxPower", "500");
    putf(dir, "configs/c.1/bmAttributes", "0x80");
    char function[300], link[300];
    /* The function instance is "ffs.<name>". The part after "ffs." is the device name that
       ffs_gadget_create later passes to mount as the functionfs source. */
    snprintf(function, sizeof function, "%s/functions/ffs.%s", dir, g->name);
    if (mkdir(function, 0755) < 0 && errno != EEXIST)
        die(function);
    snprintf(link, sizeof link, "%s/configs/c.1/ffs.%s", dir, g->name);
    /* The link is what puts the function into configuration c.1. An existing link is accepted. */
    if (symlink(function, link) < 0 && errno != EEXIST)
        die(link);
}

/* Removes in reverse order of creation, because configfs keeps a directory that is still linked or
   still holds children. The link goes first with unlink, then the directories with rmdir, ending
   with "" (the gadget directory itself). A failure is only printed, so the remaining parts are
   still tried. */
static void unconfigure(const struct ffs_gadget *g)
{
    char path[512];
    const char *parts[] = {"configs/c.1/ffs.%s", "configs/c.1/strings/0x409", "configs/c.1",
                           "functions/ffs.%s", "strings/0x409", ""};
    for (size_t i = 0; i < sizeof parts / sizeof *parts; ++i) {
        char part[128];
        snprintf(part, sizeof part, parts[i], g->name);
        snprintf(path, sizeof path, GADGETS "/%s/%s", g->name, part);
        if ((i == 0 ? unlink(path) : rmdir(path)) < 0)
            fprintf(stderr, "%s: removing %s: %s\n", program_invocation_short_name, path, strerror(errno));
    }
}

/* --- descriptors */

/* The interface, its class descriptor and its two endpoints, once for each speed. */
static size_t descriptors(const struct ffs_gadget *g, unsigned char *out, size_t room)
{
    /* Reserves room for the v2 header and the two 32-bit descriptor counts (full and high speed).
       Both are filled last, once the total length is known. */
    size_t used = sizeof(struct usb_functionfs_descs_head_v2) + 2 * sizeof(__le32);
    /* Speed 0 is full speed and speed 1 high speed. The two blocks differ only in each endpoint's
       bInterval. */
    for (int speed = 0; speed < 2; ++speed) {
        struct usb_interface_descriptor intf = {
            .bLength = sizeof intf, .bDescriptorType = USB_DT_INTERFACE, .bInterfaceNumber = 0,
            .bNumEndpoints = 2, .bInterfaceClass = g->interface_class,
            .bInterfaceSubClass = g->interface_subclass, .bInterfaceProtocol = g->interface_protocol,
            .iInterface = 1,
        };
        /* Checks room for a whole speed block before copying any of it. For example, 9 interface
           bytes plus a 9-byte class descriptor plus 2×7 endpoint bytes is 32 per speed, so 20 + 64
           = 84 bytes in all. */
        if (used + sizeof intf + g->class_descriptor_size + 2 * USB_DT_ENDPOINT_SIZE > room) {
            errno = ENOSPC;
            die("descriptors");
        }
        memcpy(out + used, &intf, sizeof intf);
        used += sizeof intf;
        if (g->class_descriptor) {
            memcpy(out + used, g->class_descriptor, g->class_descriptor_size);
            used += g->class_descriptor_size;
        }
        const struct ffs_endpoint *eps[] = {&g->in, &g->out};
        for (int i = 0; i < 2; ++i) {
            /* The no_audio form is the 7-byte endpoint descriptor, and exactly
               USB_DT_ENDPOINT_SIZE bytes of it are copied. Both endpoints are interrupt endpoints. */
            struct usb_endpoint_descriptor_no_audio ep = {
                .bLength = USB_DT_ENDPOINT_SIZE, .bDescriptorType = USB_DT_ENDPOINT,
                .bEndpointAddress = eps[i]->address, .bmAttributes = USB_ENDPOINT_XFER_INT,
                .wMaxPacketSize = eps[i]->max_packet,
                .bInterval = speed ? eps[i]->hs_interval : eps[i]->fs_interval,
            };
            memcpy(out + used, &ep, USB_DT_ENDPOINT_SIZE);
            used += USB_DT_ENDPOINT_SIZE;
        }
    }
    /* The header is copied last to the start of the blob because its length field is the final
       total. */
    struct usb_functionfs_descs_head_v2 head = {
        .magic = FUNCTIONFS_DESCRIPTORS_MAGIC_V2, .length = (__le32)used,
        .flags = FUNCTIONFS_HAS_FS_DESC | FUNCTIONFS_HAS_HS_DESC,
    };
    /* Each speed holds the interface and two endpoints (3 descriptors), plus 1 when there is a
       class descriptor, so 4 in the example above. */
    __le32 counts[2] = {3 + (g->class_descriptor ? 1 : 0), 3 + (g->class_descriptor ? 1 : 0)};
    memcpy(out, &head, sizeof head);
    memcpy(out + sizeof head, counts, sizeof counts);
    return used;
}

/* A freshly mounted FunctionFS ep0 takes the descriptor blob and then the string blob. The ep1 and
   ep2 files appear only after both have been written. */
static void write_descriptors(struct ffs_gadget *g)
{
    unsigned char blob[512];
    size_t size = descriptors(g, blob, sizeof blob);
    if (write(g->ep0, blob, size) != (ssize_t)size)
        die("ep0 descriptors");
    struct {
        struct usb_functionfs_strings_head head;
        __le16 language;
        char text[64];
    } __attribute__((packed)) strings;
    size_t text = strlen(g->product_name) + 1;
    if (text > sizeof strings.text)
        text = sizeof strings.text;
    size_t total = sizeof strings.head + sizeof strings.language + text;
    strings.head.magic = FUNCTIONFS_STRINGS_MAGIC;
    strings.head.length = (__le32)total;
    strings.head.str_count = 1;
    strings.head.lang_count = 1;
    strings.language = 0x0409;
    memcpy(strings.text, g->product_name, text);
    strings.text[text - 1] = 0;
    if (write(g->ep0, &strings, total) != (ssize_t)total)
        die("ep0 strings");
}

/* The descriptors are set to -1 first so that ffs_gadget_destroy closes only what was opened. The
   data endpoints are not opened here but on the first enable event. */
static void ffs_gadget_create(struct ffs_gadget *g)
{
    g->ep0 = g->ep_in = g->ep_out = -1;
    g->plugged = 0;
    configure(g);
    snprintf(g->mount, sizeof g->mount, "/tmp/ffs-%s", g->name);
    if (mkdir(g->mount, 0755) < 0 && errno != EEXIST)
        die(g->mount);
    if (mount(g->name, g->mount, "functionfs", 0, NULL) < 0)
        die("mount functionfs");
    char path[200];
    snprintf(path, sizeof path, "%s/ep0", g->mount);
    g->ep0 = open(path, O_RDWR | O_CLOEXEC);
    if (g->ep0 < 0)
        die(path);
    write_descriptors(g);
}

/* --- plugging */

/* Writes UDC (a controller's name, or "\n" for none): 0, or -1 with errno set. */
static int try_udc(const struct ffs_gadget *g, const char *udc)
{
    char path[300];
    snprintf(path, sizeof path, GADGETS "/%s/UDC", g->name);
    int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    ssize_t n = write(fd, udc, strlen(udc));
    /* Keeps write()'s errno (such as EBUSY) across close() so the caller can log it. */
    int saved = errno;
    close(fd);
    errno = saved;
    return n < 0 ? -1 : 0;
}

static int ffs_gadget_plug(struct ffs_gadget *g)
{
    /* Prefers the controller this gadget last bound to, which keeps the same controller across
       unplug and plug. */
    if (g->udc[0] && try_udc(g, g->udc) == 0)
        return 0;
    DIR *dir = opendir("/sys/class/udc");
    if (!dir)
        return -1;
    /* Reads at most 8 controller names, skipping "." entries. They are sorted so the choice does
       not depend on directory order. */
    char names[8][64];
    int count = 0;
    for (struct dirent *e; (e = readdir(dir)) != NULL && count < 8;)
        if (e->d_name[0] != '.')
            snprintf(names[count++], sizeof names[0], "%.63s", e->d_name);
    closedir(dir);
    /* strcmp works as the comparator because each row is a char[64], so a row's address is its
       string. */
    qsort(names, (size_t)count, sizeof names[0], (int (*)(const void *, const void *))strcmp);
    /* The first controller that accepts is remembered in g->udc. After a full failure the result
       is -1, with errno from the last attempt. */
    for (int i = 0; i < count; ++i)   /* a controller another gadget holds refuses: EBUSY */
        if (try_udc(g, names[i]) == 0) {
            snprintf(g->udc, sizeof g->udc, "%.63s", names[i]);
            return 0;
        }
    return -1;
}

static void ffs_gadget_unplug(struct ffs_gadget *g)
{
    /* Writing "\n" unbinds the gadget. g->udc is kept so the next plug tries the same controller
       first. */
    if (try_udc(g, "\n") < 0)
        die("unbinding the UDC");
    g->plugged = 0;
}

/* --- the data endpoints */

static pthread_t in_thread, out_thread;
/* Shared by both threads and ffs_gadget_destroy. quitting is set under in_lock. */
static int threads_started, quitting;
static pthread_mutex_t in_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t in_ready = PTHREAD_COND_INITIALIZER;
/* One slot per kind of report. Sending again to a slot that is still pending overwrites it, so
   only the newest report of each kind reaches the host. */
#define SLOTS 4
static struct {
    int pending;
    size_t size;
    unsigned char data[64];
} slots[SLOTS];

static void *read_out(void *arg)
{
    struct ffs_gadget *g = arg;
    unsigned char data[1024];
    while (!quitting) {
        /* Each transfer goes to on_output on this thread. An error other than EINTR usually means
           the endpoint is disabled, so the loop retries after 10 ms. */
        ssize_t n = read(g->ep_out, data, sizeof data);
        if (n > 0 && g->on_output)
            g->on_output(data, (size_t)n);
        else if (n < 0 && errno != EINTR)
            usleep(10000);  /* disabled: the next read waits for the endpoint */
    }
    return NULL;
}

static void *write_in(void *arg)
{
    struct ffs_gadget *g = arg;
    for (;;) {
        unsigned char data[64];
        size_t size = 0;
        pthread_mutex_lock(&in_lock);
        for (;;) {
            /* quitting is checked under the lock before every wait. ffs_gadget_destroy signals
               in_ready after setting it, so this thread cannot go to sleep after the quit. */
            if (quitting) {
                pthread_mutex_unlock(&in_lock);
                return NULL;
            }
            /* Takes the lowest-numbered pending slot, so slot 0 goes out before the others
               whenever several are waiting. */
            int slot = 0;
            while (slot < SLOTS && !slots[slot].pending)
                ++slot;
            if (slot < SLOTS) {
                slots[slot].pending = 0;
                size = slots[slot].size;
                memcpy(data, slots[slot].data, size);
                break;
            }
            pthread_cond_wait(&in_ready, &in_lock);
        }
        /* The report was copied out under the lock and is written after releasing it, so ffs_send
           never waits on the host's polling. */
        pthread_mutex_unlock(&in_lock);
        /* Blocks until the host polls: usbhid and xpad poll only while the device is open. */
        if (write(g->ep_in, data, size) < 0 && errno != EINTR && errno != ESHUTDOWN)
            note("in-failed errno=%d", errno);
    }
}

void ffs_send(struct ffs_gadget *g, int slot, const void *report, size_t size)
{
    (void)g;
    /* A slot outside 0..3 or a report over 64 bytes is dropped without a log line. */
    if (slot < 0 || slot >= SLOTS || size > sizeof slots[0].data)
        return;
    pthread_mutex_lock(&in_lock);
    memcpy(slots[slot].data, report, size);
    slots[slot].size = size;
    slots[slot].pending = 1;
    pthread_cond_signal(&in_ready);
    pthread_mutex_unlock(&in_lock);
}

/* The handler does nothing, and it is installed without SA_RESTART (sa_flags is zeroed). Its only
   effect is to make a blocked read or write return EINTR. */
static void wake(int signal) { (void)signal; }

/* Runs on every enable event. The endpoint files are opened only once and kept across unplug and
   plug, and the two threads start once, both bound to G. */
static void open_endpoints(struct ffs_gadget *g)
{
    char path[200];
    if (g->ep_in < 0) {
        snprintf(path, sizeof path, "%s/ep1", g->mount);
        g->ep_in = open(path, O_RDWR | O_CLOEXEC);
        if (g->ep_in < 0)
            die(path);
        snprintf(path, sizeof path, "%s/ep2", g->mount);
        g->ep_out = open(path, O_RDWR | O_CLOEXEC);
        if (g->ep_out < 0)
            die(path);
    }
    if (!threads_started) {
        /* SIGUSR1 interrupts the threads' blocking transfers when the program ends. */
        struct sigaction action;
        memset(&action, 0, sizeof action);
        action.sa_handler = wake;
        sigaction(SIGUSR1, &action, NULL);
        pthread_create(&in_thread, NULL, write_in, g);
        pthread_create(&out_thread, NULL, read_out, g);
        threads_started = 1;
    }
}

static const char *ffs_event_name(int type)
{
    /* The order follows FunctionFS's event numbers, from BIND = 0 to RESUME = 6. */
    static const char *names[] = {"bind", "unbind", "enable", "disable", "setup", "suspend", "resume"};
    return type >= 0 && type < (int)(sizeof names / sizeof *names) ? names[type] : "unknown";
}

static int ffs_gadget_event(struct ffs_gadget *g, struct usb_ctrlrequest *setup)
{
    struct usb_functionfs_event event;
    /* A short read returns -1, which serve_ep0 ignores. */
    ssize_t n = read(g->ep0, &event, sizeof event);
    if (n != (ssize_t)sizeof event)
        return -1;
    /* The endpoints open before the enable event is returned, so on_plugged can already queue a
       report. */
    if (event.type == FUNCTIONFS_ENABLE)
        open_endpoints(g);
    if (event.type == FUNCTIONFS_SETUP)
        *setup = event.u.setup;
    return event.type;
}

void ffs_reply(struct ffs_gadget *g, const void *data, size_t size)
{
    if (write(g->ep0, data, size) < 0)
        note("ep0-reply-failed errno=%d", errno);
}

ssize_t ffs_receive(struct ffs_gadget *g, void *data, size_t size)
{
    ssize_t n = read(g->ep0, data, size);
    if (n < 0)
        note("ep0-receive-failed errno=%d", errno);
    return n;
}

void ffs_stall(struct ffs_gadget *g, const struct usb_ctrlrequest *setup)
{
    note("setup request=stalled type=0x%02x request=0x%02x value=0x%04x length=%u", setup->bRequestType,
         setup->bRequest, setup->wValue, setup->wLength);
    /* The wrong direction for the request stalls it. */
    unsigned char byte;
    /* A zero-length transfer in the direction opposite to the request's makes FunctionFS stall
       endpoint 0. The "(void)!" discards the result. */
    if (setup->bRequestType & USB_DIR_IN)
        (void)!read(g->ep0, &byte, 0);
    else
        (void)!write(g->ep0, &byte, 0);
}

static void ffs_gadget_destroy(struct ffs_gadget *g)
{
    /* Unbinds first so the host drops the device before the endpoints close. */
    if (g->plugged || g->udc[0])
        try_udc(g, "\n");
    if (threads_started) {
        /* Setting the flag and signalling in_ready wakes write_in if it waits for a report.
           SIGUSR1 then interrupts whichever thread is blocked in a transfer, and both are joined
           before their descriptors close. */
        pthread_mutex_lock(&in_lock);
        quitting = 1;
        pthread_cond_signal(&in_ready);
        pthread_mutex_unlock(&in_lock);
        pthread_kill(in_thread, SIGUSR1);
        pthread_kill(out_thread, SIGUSR1);
        pthread_join(in_thread, NULL);
        pthread_join(out_thread, NULL);
    }
    if (g->ep_in >= 0)
        close(g->ep_in);
    if (g->ep_out >= 0)
        close(g->ep_out);
    if (g->ep0 >= 0)
        close(g->ep0);
    if (umount(g->mount) < 0)
        fprintf(stderr, "%s: umount %s: %s\n", program_invocation_short_name, g->mount, strerror(errno));
    rmdir(g->mount);
    unconfigure(g);
}

/* --- the program */

static struct ffs_gadget *running;
static int quit;

static int command(char *line)
{
    struct ffs_gadget *g = running;
    /* The device's own handler sees each line first, and a nonzero return means it took the line.
       Plug and unplug are honoured only when they change the state. */
    if (g->on_command && g->on_command(line))
        return 0;
    if (strncmp(line, "mark ", 5) == 0) {
        note("mark label=%s", line + 5);
    } else if (strcmp(line, "unplug") == 0 && g->plugged) {
        ffs_gadget_unplug(g);
        note("unplugged");
    } else if (strcmp(line, "plug") == 0 && !g->plugged) {
        /* A successful bind logs nothing here. "plugged udc=" follows only when the host enables
           the function. */
        if (ffs_gadget_plug(g) < 0)
            note("plug-failed errno=%d", errno);
    } else if (strcmp(line, "quit") == 0) {
        quit = 1;
    }
    return 0;
}

static void serve_ep0(struct ffs_gadget *g)
{
    struct usb_ctrlrequest setup;
    int type = ffs_gadget_event(g, &setup);
    /* Every SETUP gets an answer, from on_setup or a stall. Other events are logged, and only an
       enable after a plug or an unplug announces "plugged". */
    if (type == FUNCTIONFS_SETUP) {
        if (g->on_setup)
            g->on_setup(&setup);
        else
            ffs_stall(g, &setup);
    } else if (type >= 0) {
        note("usb event=%s", ffs_event_name(type));
        if (type == FUNCTIONFS_ENABLE && !g->plugged) {
            g->plugged = 1;
            note("plugged udc=%s", g->udc);
            if (g->on_plugged)
                g->on_plugged();
        }
    }
}

int ffs_main(struct ffs_gadget *g, int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s LOG CONTROL\n", program_invocation_short_name);
        return 2;
    }
    lab_log_open(argv[1]);
    int control = lab_control_open(argv[2]);
    running = g;
    ffs_gadget_create(g);
    /* Both the gadget and the plug must succeed before the loop starts. Endpoint 0 is served
       before control lines in each round. */
    if (ffs_gadget_plug(g) < 0)
        die("no free USB device controller");
    while (!quit) {
        struct pollfd fds[2] = {{control, POLLIN, 0}, {g->ep0, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            die("poll");
        if (fds[1].revents & POLLIN)
            serve_ep0(g);
        if (fds[0].revents & POLLIN)
            lab_control_lines(control, command);
    }
    /* ffs_gadget_destroy unbinds without logging, so the unplug of a plugged device is logged
       here. */
    if (g->plugged)
        note("unplugged");
    ffs_gadget_destroy(g);
    return 0;
}
