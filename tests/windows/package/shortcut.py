#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) starts: its target, working folder and icon.

    shortcut.py FILE.lnk   ->  target=..., workdir=..., icon=PATH,INDEX (one a line)
"""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, IS_UNICODE = 0x01, 0x02, 0x80
# The strings that may follow, in the order they are stored, each present when its flag is set.
STRINGS = [("name", 0x04), ("relative", 0x08), ("workdir", 0x10), ("arguments", 0x20), ("icon", 0x40)]


def c_string(data, at):
    return data[at:data.index(b"\0", at)].decode("latin-1")


def read(data):
    if struct.unpack_from("<I", data, 0)[0] != 0x4C:
        raise ValueError("not a shell link")
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, = struct.unpack_from("<i", data, 0x38)
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & HAS_LINK_INFO:
        size, header, _, _, base, _, suffix = struct.unpack_from("<7I", data, at)
        if base:
            target = c_string(data, at + base) + c_string(data, at + suffix)
        at += size
    strings = {}
    for name, flag in STRINGS:
        if flags & flag:
            count, = struct.unpack_from("<H", data, at)
            at += 2
            width = 2 if flags & IS_UNICODE else 1
            raw = data[at:at + count * width]
            # Wine counts a terminating null that Windows leaves out.
            strings[name] = raw.decode("utf-16-le" if width == 2 else "latin-1").rstrip("\0")
            at += count * width
    return target, strings.get("workdir"), "%s,%d" % (strings.get("icon"), icon_index)


def main():
    with open(sys.argv[1], "rb") as f:
        target, workdir, icon = read(f.read())
    print("target=%s\nworkdir=%s\nicon=%s" % (target, workdir, icon))


if __name__ == "__main__":
    main()
