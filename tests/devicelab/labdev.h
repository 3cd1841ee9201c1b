/* What every device lab emulator shares: its log and its control FIFO.
 *
 * The log: one line per event, "<ms> <what> key=value ... us=<µs>", ms and µs since
 * lab_log_open (CLOCK_MONOTONIC), the first "clock monotonic_ns=" saying when that was. note()
 * may be called from any thread.
 *
 * The control FIFO takes one command a line; which commands is each emulator's own.
 */
#ifndef LABDEV_H
#define LABDEV_H

#include <stddef.h>

void lab_log_open(const char *path);
long long lab_now_us(void);
void note(const char *format, ...) __attribute__((format(printf, 1, 2)));
/* While on, lines are flushed at most every 100 ms instead of one by one. */
void lab_log_buffered(int on);
/* "PROGRAM: WHAT: the errno's text" on stderr, then exit(1). */
void die(const char *what) __attribute__((noreturn));
/* "aa,bb,cc": a report's bytes as one log value. */
const char *hex_bytes(const unsigned char *data, size_t size, char *out, size_t room);

/* Makes the FIFO if it is not there and opens it. */
int lab_control_open(const char *path);
/* Reads what the FIFO holds and calls HANDLE for each whole line, without its newline.
 * Returns the OR of what HANDLE returned. */
int lab_control_lines(int fd, int (*handle)(char *line));

#endif
