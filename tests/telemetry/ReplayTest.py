#!/usr/bin/env python3
"""telemetry-replay: the standard sweeps recorded in each format, read back byte by byte; its
one-line errors; and play delivering a recording to a UDP socket on time.

    ReplayTest.py TELEMETRY_REPLAY TESTS_TELEMETRY_DIR
"""

import math
import os
import resource
import signal
import socket
import struct
import subprocess
import sys
import tempfile

TOOL, HERE = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp(prefix="replay-test-")
faults = []


def check(ok, what):
    if not ok:
        faults.append(what)
    return ok


def run(*args, **kw):
    return subprocess.run([TOOL, *args], capture_output=True, text=True, timeout=30, **kw)


def record(fmt, sweep_path):
    out = os.path.join(WORK, f"{fmt}-{os.path.basename(sweep_path)}.rec")
    done = run("record", fmt, sweep_path, out)
    check(done.returncode == 0, f"record {fmt} {sweep_path}: {done.stderr.strip()}")
    return out


def packets(path):
    """[(ms, bytes)] of a recording, and its format."""
    fmt, out = None, []
    for line in open(path):
        line = line.split("#")[0].split()
        if not line:
            continue
        if fmt is None:
            fmt = line[1]
            continue
        out.append((float(line[0]), bytes.fromhex(line[1])))
    return fmt, out


def f32(data, at):
    return struct.unpack_from("<f", data, at)[0]


# Where each format keeps its fields, in the game's own units.
SIZE = {"outgauge": 92, "forza": 232, "codemasters": 264}
OTHER_SIZE = {"outgauge": 232, "forza": 264, "codemasters": 324}


def rpm_of(fmt, data):
    return f32(data, 37 * 4) * 10 if fmt == "codemasters" else f32(data, 16)


def redline_of(fmt, data):
    return None if fmt == "outgauge" else f32(data, 8) if fmt == "forza" else f32(data, 63 * 4) * 10


def gear_of(fmt, data):
    """0 neutral, 1 first...; None where the format has no gear."""
    return data[10] - 1 if fmt == "outgauge" else None if fmt == "forza" else f32(data, 33 * 4)


# The standard sweep's good stretches, as tests/telemetry/sweep.txt says them at 60 a second:
# (first ms, packets, from rpm, to rpm, gear).
STANDARD = [(0, 120, 900, 900, 0), (2000, 180, 900, 7500, 1), (5000, 120, 5200, 7500, 2), (12000, 180, 900, 900, 0)]


def standard_sweep(fmt):
    _, got = packets(record(fmt, os.path.join(HERE, "sweep.txt")))
    want = []
    for start, count, low, high, gear in STANDARD:
        for k in range(count):
            want.append((start + k * 1000 / 60, round(low + (high - low) * k / (count - 1)), gear))
    if not check(len(got) == len(want), f"{fmt}: {len(got)} packets, not {len(want)}"):
        return
    for i, ((ms, data), (want_ms, want_rpm, want_gear)) in enumerate(zip(got, want)):
        problems = []
        if abs(ms - want_ms) > 0.001:
            problems.append(f"at {ms} ms, not {want_ms:.3f}")
        if len(data) != SIZE[fmt]:
            problems.append(f"{len(data)} bytes")
        elif abs(rpm_of(fmt, data) - want_rpm) > 0.05:
            problems.append(f"rpm {rpm_of(fmt, data)}, not {want_rpm}")
        elif redline_of(fmt, data) not in (None, 7500):
            problems.append(f"redline {redline_of(fmt, data)}")
        elif gear_of(fmt, data) not in (None, want_gear):
            problems.append(f"gear {gear_of(fmt, data)}, not {want_gear}")
        if fmt == "forza" and struct.unpack_from("<i", data, 0)[0] != 1:
            problems.append("IsRaceOn is not 1")
        if not check(not problems, f"{fmt} packet {i}: {', '.join(problems)}"):
            return
    # The pause: nothing for 5 s, longer than a reader's 2 s fallback.
    check(got[420][0] - got[419][0] >= 5000, f"{fmt}: the pause is {got[420][0] - got[419][0]} ms")


def bad_sweep(fmt):
    _, got = packets(record(fmt, os.path.join(HERE, "bad.txt")))
    kinds = {"good": 0, "short": 0, "other": 0, "nan": 0, "negative": 0, "huge": 0}
    for _, data in got:
        if len(data) == SIZE[fmt] // 2:
            kinds["short"] += 1
        elif len(data) == OTHER_SIZE[fmt]:
            kinds["other"] += 1
        elif len(data) != SIZE[fmt]:
            kinds[f"{len(data)} bytes"] = kinds.get(f"{len(data)} bytes", 0) + 1
        elif math.isnan(rpm_of(fmt, data)):
            kinds["nan"] += 1
        elif rpm_of(fmt, data) < 0:
            kinds["negative"] += 1
        elif rpm_of(fmt, data) > 100000:
            kinds["huge"] += 1
        else:
            kinds["good"] += 1
    want = {"good": 60, "short": 5, "other": 3, "nan": 2, "negative": 2, "huge": 1}
    check(kinds == want, f"{fmt} bad.txt: {kinds}, not {want}")


def errors():
    """Each bad input: one line on standard error naming what is wrong, exit status 2."""
    def written(name, text):
        path = os.path.join(WORK, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    sweep = written("wrong.sweep", "rate 60\n# fine so far\npull 900 over 3s\n")
    unsorted = written("unsorted.rec", "format forza\n10 00\n5 00\n")
    hostile_sweep = written("hostile.sweep", "fly\x1b[2J 1\n")
    hostile_time = written("hostile-time.rec", "format forza\n1\x1b[2J 00\n")
    hostile_word = written("hostile-word.rec", "format forza\n10 00 \"\u009b2J\n")
    good = record("outgauge", os.path.join(HERE, "bad.txt"))
    cases = [
        (["record", "rally", os.path.join(HERE, "sweep.txt"), os.path.join(WORK, "x")], "unknown format \"rally\""),
        (["record", "forza", sweep, os.path.join(WORK, "x")], "line 3: \"pull FROM TO over TIME\""),
        (["record", "forza", os.path.join(WORK, "missing"), os.path.join(WORK, "x")], "cannot read"),
        (["record", "forza", os.path.join(HERE, "sweep.txt"), os.path.join(WORK, "no", "x")], "cannot write"),
        (["play", unsorted, "20777"], "line 3: the time 5 ms is before"),
        (["play", good, "70000"], "no port"),
        (["play", good, "localhost:20777"], "no numeric address"),
        (["play", good, "20777", "--speed", "-1"], "--speed"),
        (["rpm", "forza", "lots"], "RPM"),
        (["fly"], "unknown command"),
        # Words from the command line and the files are quoted escaped.
        (["record", "ra\"lly\x1b]0;x\x07", os.path.join(HERE, "sweep.txt"), os.path.join(WORK, "x")],
         'unknown format "ra\\"lly\\x1B]0;x\\x07"'),
        (["record", "forza", hostile_sweep, os.path.join(WORK, "x")], 'line 1: unknown step "fly\\x1B[2J"'),
        (["play", hostile_time, "20777"], 'line 2: "1\\x1B[2J" is no time in ms'),
        (["play", hostile_word, "20777"], 'line 2: more than two words: "\\"\\u009B2J"'),
        (["play", good, "7\x1b[2J"], '"7\\x1B[2J" has no port'),
        (["play", good, "[::1\x1b]:20777"], '"[::1\\x1B]:20777" has no numeric address'),
        (["play", good, "20777", "--speed", "\x1b[2J"], 'not "\\x1B[2J"'),
    ]
    for args, said in cases:
        done = run(*args)
        lines = done.stderr.splitlines()
        controls = [c for c in done.stderr.rstrip("\n") if ord(c) < 0x20 or 0x7F <= ord(c) <= 0x9F]
        check(done.returncode == 2 and len(lines) == 1 and said in lines[0] and not controls,
              f"{' '.join(args[:2])}...: exit {done.returncode}, said {lines}, not one line with {said!r}")


def replace_recording():
    """record replaces an old recording only when the new one is written whole: a write that fails
    part way (here at a file size limit) leaves the old one as it was, and no file beside it."""
    folder = tempfile.mkdtemp(dir=WORK)
    out = os.path.join(folder, "sweep.rec")
    old = "format outgauge\n0 00  # the old recording\n"
    with open(out, "w") as f:
        f.write(old)

    def small_files():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the limit fails rather than kills
        resource.setrlimit(resource.RLIMIT_FSIZE, (4096, 4096))

    done = run("record", "forza", os.path.join(HERE, "sweep.txt"), out, preexec_fn=small_files)
    lines = done.stderr.splitlines()
    check(done.returncode == 2 and len(lines) == 1 and "cannot write" in lines[0],
          f"record past the size limit: exit {done.returncode}, said {lines}")
    check(open(out).read() == old, "a record that failed changed the old recording")
    check(os.listdir(folder) == ["sweep.rec"], f"a record that failed left {sorted(os.listdir(folder))}")

    done = run("record", "forza", os.path.join(HERE, "sweep.txt"), out)
    check(done.returncode == 0 and packets(out)[0] == "forza" and len(packets(out)[1]) == 600,
          f"record over an old recording: exit {done.returncode}, {done.stderr.strip()}")
    check(os.listdir(folder) == ["sweep.rec"], f"a record left {sorted(os.listdir(folder))}")


def too_far_ahead():
    """A packet due centuries after the start (or at a speed that puts it there) is refused before
    anything is sent, rather than sent at once by a schedule that overflowed."""
    recording = os.path.join(WORK, "centuries.rec")
    packet = "00" * 92
    with open(recording, "w") as f:
        f.write(f"format outgauge\n0 {packet}\n1e13 {packet}  # 317 years\n")
    slow = os.path.join(WORK, "slow.rec")
    with open(slow, "w") as f:
        f.write(f"format outgauge\n0 {packet}\n1000 {packet}\n")
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        s.setblocking(False)
        port = str(s.getsockname()[1])
        for args, said in (([recording, port], "packet 2 is due 1e+13 ms after the start"),
                           ([slow, port, "--speed", "1e-300"], "packet 2 is due 1e+303 ms after the start")):
            done = run("play", *args)
            lines = done.stderr.splitlines()
            check(done.returncode == 2 and len(lines) == 1 and said in lines[0] and "nothing was sent" in lines[0],
                  f"play {' '.join(args)}: exit {done.returncode}, said {lines}, not one line with {said!r}")
            try:
                check(False, f"play {' '.join(args)} sent {len(s.recv(4096))} bytes")
            except BlockingIOError:
                pass


def play():
    """A short recording delivered to a local socket: every datagram, in order, on time, and
    the log and the summary saying so."""
    sweep = os.path.join(WORK, "short.sweep")
    with open(sweep, "w") as f:
        f.write("rate 100\nidle 900 for 200ms\npause 150ms\nbad short 2\npull 900 1000 over 50ms\n")
    path = record("outgauge", sweep)
    _, sent = packets(path)
    for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
        with socket.socket(family, socket.SOCK_DGRAM) as s:
            try:
                s.bind((host, 0))
            except OSError:
                continue  # no IPv6 here
            s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 20)
            port = s.getsockname()[1]
            target = str(port) if family == socket.AF_INET else f"[::1]:{port}"
            log = os.path.join(WORK, f"play-{family}.log")
            for speed in ("1", "2"):
                done = run("play", path, target, "--speed", speed, "--log", log)
                check(done.returncode == 0 and done.stdout.startswith("sent 27 OutGauge packets, 2 of them bad, in 0."),
                      f"play to {target}: exit {done.returncode}, {done.stdout!r} {done.stderr!r}")
                s.settimeout(1)
                got = []
                try:
                    while len(got) < len(sent):
                        got.append(s.recv(4096))
                except socket.timeout:
                    pass
                check(got == [data for _, data in sent], f"play to {target}: {len(got)} datagrams, not the recording's")
                lines = [line.split() for line in open(log)]
                ns = [int(t) for t, _, _ in lines]
                check([(r, int(n)) for _, r, n in lines] ==
                      [("-" if len(d) != 92 else f"{rpm_of('outgauge', d):g}", len(d)) for _, d in sent],
                      f"the log's rpm and sizes: {lines[:3]}...")
                # On time: each packet's lateness against the schedule, from the earliest of them
                # (the log times each send after it returns): small, and not growing (no drift).
                scale = float(speed)
                offsets = [t / 1e6 - ms / scale for t, (ms, _) in zip(ns, sent)]
                late = sorted(x - min(offsets) for x in offsets)
                check(late[len(late) // 2] < 5 and offsets[-1] - min(offsets) < 50,
                      f"speed {speed}: packets late by a median {late[len(late) // 2]:.1f} ms, "
                      f"the last by {offsets[-1] - min(offsets):.1f} ms")


for fmt in ("outgauge", "forza", "codemasters"):
    standard_sweep(fmt)
    bad_sweep(fmt)
errors()
replace_recording()
too_far_ahead()
play()
for fault in faults:
    print(f"FAIL {fault}")
print(f"telemetry-replay: {len(faults)} faults")
sys.exit(1 if faults else 0)
