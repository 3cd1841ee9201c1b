"""Judges the records of the lab's scenarios: what the emulated device logged, field by field,
against what Zorbo's trace says the device was told.

Each check returns a list of faults; an empty list is a pass.
"""

import math
import os
import re
import subprocess

PROJECT_MAGNITUDE = 5000     # zorbo.tvp's "Engine": what every create uploads
PROJECT_PERIOD_MS = 50

# The status line of the main dialog, in client pixels: 7,131 113×8 dialog units.
STATUS_BOX = "198x13+12+213"


def read(path, default=""):
    try:
        with open(path, errors="replace") as f:
            return f.read()
    except OSError:
        return default


def fields(line):
    return dict(re.findall(r"(\w+)=(\S+)", line))


def device_events(record):
    """(ms, what, fields) for every line of the device's log."""
    events = []
    for line in read(os.path.join(record, "device.log")).splitlines():
        parts = line.split(" ", 2)
        if len(parts) >= 2 and parts[0].isdigit():
            events.append((int(parts[0]), parts[1], fields(line)))
    return events


def trace_lines(record):
    lines = []
    for line in read(os.path.join(record, "trace")).splitlines():
        parts = line.split(" ", 2)
        if len(parts) >= 2 and parts[0].isdigit():
            lines.append((parts[1], fields(line)))
    return lines


def level(magnitude):
    """The library's 0..10000 as the kernel's 0..32767, rounded to nearest."""
    return (magnitude * 32767 + 5000) // 10000


def rumble_for(period_ms, magnitude):
    """docs/rumble.md: (strong, weak) for an effect's period and magnitude."""
    strength = (min(magnitude, 10000) * 0xFFFF + 5000) // 10000
    period = min(max(period_ms * 1000, 3000), 50000)
    share = math.log(50000 / period) / math.log(50000 / 3000)
    high = int(math.floor(strength * share + 0.5))
    return strength - high, high


def common_faults(record, expect_engine=True):
    faults = []
    notes = read(os.path.join(record, "notes")).strip()
    if notes:
        faults.append(notes.replace("\n", "; "))
    code = read(os.path.join(record, "exit")).strip()
    if code != "0":
        faults.append(f"zorbo's exit code was {code or 'never written'}")
    for ms, what, f in device_events(record):
        if what in ("gain", "autocenter"):
            faults.append(f"the device's {what} was set to {f.get('value')} at {ms} ms")
            break
    ops = [op for op, _ in trace_lines(record) if op != "revlights"]
    if expect_engine and ops[-3:] != ["destroy", "close", "release"]:
        faults.append(f"the trace ends {ops[-3:]}, not destroy, close, release")
    return faults


def expected_periodic(record):
    """What a periodic device must receive for the trace, as tokens."""
    tokens, sent, period, magnitude = [], None, PROJECT_PERIOD_MS, level(PROJECT_MAGNITUDE)
    for op, f in trace_lines(record):
        if op == "create" and f.get("ok") == "1":
            period, magnitude = PROJECT_PERIOD_MS, level(PROJECT_MAGNITUDE)
            sent = (period, magnitude)
            tokens.append(("new", period, magnitude))
        elif op == "change" and ("period" in f or "magnitude" in f):
            if "period" in f:
                period = int(f["period"])
            if "magnitude" in f:
                magnitude = level(int(f["magnitude"]))
            if (period, magnitude) != sent:
                sent = (period, magnitude)
                tokens.append(("update", period, magnitude))
        elif op == "start" and f.get("ok") == "1":
            tokens.append(("play",))
        elif op == "stop":
            tokens.append(("stop",))
        elif op == "destroy":
            tokens += [("stop",), ("erase",)]  # the kernel stops an effect before erasing it
    return tokens


def received_periodic(record, since=0):
    tokens, faults, current = [], [], None
    for ms, what, f in device_events(record):
        if ms < since:
            continue
        if what == "upload":
            if f.get("type") != "periodic":
                faults.append(f"a {f.get('type')} effect was uploaded at {ms} ms")
                continue
            for key, want in (("waveform", "sine"), ("length", "0"), ("delay", "0"), ("offset", "0"),
                              ("attack_length", "0"), ("fade_length", "0")):
                if f.get(key) != want:
                    faults.append(f"{key}={f.get(key)} at {ms} ms, not {want}")
            if f.get("direction") == "0":
                faults.append(f"direction 0 at {ms} ms: many wheels play no force along it")
            if f["update"] == "1":
                if f["id"] != current:
                    faults.append(f"an update at {ms} ms went to effect {f['id']}, not {current}")
                tokens.append(("update", int(f["period"]), int(f["magnitude"])))
            else:
                current = f["id"]
                tokens.append(("new", int(f["period"]), int(f["magnitude"])))
        elif what == "play":
            tokens.append(("play",))
        elif what == "stop":
            tokens.append(("stop",))
        elif what == "erase":
            tokens.append(("erase",))
    return tokens, faults


def first_difference(got, want):
    for i, (g, w) in enumerate(zip(got, want)):
        if g != w:
            return f"event {i}: the device got {g}, the trace says {w}"
    if len(got) != len(want):
        return f"the device got {len(got)} events, the trace says {len(want)}: " \
               f"{(got if len(got) > len(want) else want)[min(len(got), len(want)):][:4]}"
    return None


def check_periodic(record):
    faults = common_faults(record)
    if "path: periodic" not in read(os.path.join(record, "devices")):
        faults.append("--devices does not show the periodic path")
    got, upload_faults = received_periodic(record)
    faults += upload_faults[:5]
    if difference := first_difference(got, expected_periodic(record)):
        faults.append(difference)
    changes = sum(1 for t in got if t[0] == "update")
    if changes < 10:
        faults.append(f"only {changes} changes reached the device")
    periods = {t[1] for t in got if t[0] != "play" and len(t) == 3}
    if len(periods) < 5:
        faults.append(f"the device saw only the periods {sorted(periods)}")
    return faults


def expected_rumble(record):
    levels, playing, period, magnitude = [], False, PROJECT_PERIOD_MS, PROJECT_MAGNITUDE
    for op, f in trace_lines(record):
        if op == "create" and f.get("ok") == "1":
            period, magnitude, playing = PROJECT_PERIOD_MS, PROJECT_MAGNITUDE, False
        elif op == "change":
            period = int(f.get("period", period))
            magnitude = int(f.get("magnitude", magnitude))
        elif op == "start" and f.get("ok") == "1":
            playing = True
        elif op in ("stop", "destroy"):
            playing = False
        else:
            continue
        now = rumble_for(period, magnitude) if playing else (0, 0)
        if not levels and now == (0, 0):
            continue  # a pad just opened is still: nothing to send
        if not levels or levels[-1] != now:
            levels.append(now)
    return levels


def check_rumble(record):
    faults = common_faults(record)
    if "path: rumble" not in read(os.path.join(record, "devices")):
        faults.append("--devices does not show the rumble path")
    got = []
    for ms, what, f in device_events(record):
        if what != "upload":
            continue
        if f.get("type") != "rumble":
            faults.append(f"a {f.get('type')} effect was uploaded at {ms} ms")
            continue
        now = (int(f["strong"]), int(f["weak"]))
        if not got or got[-1] != now:
            got.append(now)
    if difference := first_difference(got, expected_rumble(record)):
        faults.append(difference)
    if not got or got[-1] != (0, 0):
        faults.append(f"the motors were left at {got[-1] if got else None}")
    if len(got) < 8:
        faults.append(f"only {len(got)} motor levels reached the device")
    return faults


def check_constant_wheel(record):
    faults = common_faults(record)
    devices = read(os.path.join(record, "devices"))
    if "path: none (only constant force, which cannot play the engine yet)" not in devices:
        faults.append("--devices does not say the constant-force wheel cannot play the engine")
    if "TVX_DEVICE=auto picks: the emulated mouse" not in devices:
        faults.append("--devices does not say the emulated mouse is picked")
    stderr = read(os.path.join(record, "stderr"))
    if not re.search(r'"Zorbo Lab Constant Wheel" offers only constant force, which cannot play the engine yet',
                     stderr):
        faults.append(f"standard error does not say why the wheel is not used: {stderr.strip()!r}")
    if not read(os.path.join(record, "trace")).split("\n")[0].endswith('device kind=2 name="Tavrin Palpira Mouse"'):
        faults.append("the emulated mouse was not opened")
    if any(what == "upload" for _, what, _ in device_events(record)):
        faults.append("effects were uploaded to the constant-force wheel")
    return faults


def status_matches(record, picture, reference):
    """Whether the status line of `picture` is the one the headless host draws in `reference`."""
    if not os.path.exists(os.path.join(record, picture)):
        return f"no screenshot {picture}"
    if not os.path.exists(reference):
        return f"no reference {reference}"
    crops = []
    for path in (os.path.join(record, picture), reference):
        out = os.path.join(record, "status-" + os.path.basename(path))
        subprocess.run(["convert", path, "-crop", STATUS_BOX, "+repage", out], check=False)
        crops.append(out)
    done = subprocess.run(["compare", "-metric", "AE", crops[0], crops[1], "null:"],
                          capture_output=True, text=True)
    differ = done.stderr.strip()
    return None if differ == "0" else f"the status line of {picture} differs from the headless one in {differ} pixels"


def check_replug(record, lost_reference):
    faults = common_faults(record)
    ops = [op for op, _ in trace_lines(record)]
    if "lost" not in ops or "back" not in ops[ops.index("lost"):]:
        faults.append(f"the trace does not record the device lost and back: {ops[:12]}")
    if fault := status_matches(record, "lost.png", lost_reference):
        faults.append(fault)
    events = device_events(record)
    plugged = [ms for ms, what, _ in events if what == "plugged"]
    if len(plugged) != 2:
        faults.append(f"the device was plugged {len(plugged)} times, not twice")
        return faults
    after = [(what, f) for ms, what, f in events if ms >= plugged[1]]
    uploads = [f for what, f in after if what == "upload"]
    plays = [f for what, f in after if what == "play"]
    if not uploads or uploads[0].get("update") != "0" or not plays:
        faults.append("the effect was not uploaded and played again on return")
    # After the return the device follows the trace as before: the last state it held is the
    # last the trace set.
    want = expected_periodic(record)
    last_state = [t for t in want if len(t) == 3][-1]
    got_states = [(int(f["period"]), int(f["magnitude"])) for f in uploads if f.get("type") == "periodic"]
    if got_states and got_states[-1] != last_state[1:]:
        faults.append(f"the device last held {got_states[-1]}, the trace says {last_state[1:]}")
    if len(set(got_states)) < 2:
        faults.append("the throttle did not reach the device after its return")
    return faults


def check_unplugged_exit(record):
    faults = common_faults(record)
    stderr = read(os.path.join(record, "stderr")).strip().splitlines()
    if len(stderr) != 1 or "unplugged" not in stderr[0]:
        faults.append(f"standard error is not one clear line: {stderr}")
    return faults


def check_unprivileged(record):
    faults = common_faults(record, expect_engine=False)
    devices = read(os.path.join(record, "devices"))
    if "cannot open: permission" not in devices:
        faults.append("--devices does not say the wheel's node cannot be opened")
    stderr = read(os.path.join(record, "stderr")).strip().splitlines()
    said = [line for line in stderr if "/dev/input/event" in line]
    if len(said) != 1 or "permission denied" not in said[0] or "usermod -aG input" not in said[0] \
            or "Zorbo Lab Periodic Wheel" not in said[0]:
        faults.append(f"standard error does not name the device and the fix: {stderr}")
    first = read(os.path.join(record, "trace")).split("\n")[0]
    if not first.endswith('device kind=2 name="Tavrin Palpira Mouse"'):
        faults.append(f"the emulated mouse was not opened: {first}")
    return faults


def check_rev_lights(record):
    """Five rev lights, brightness 0 or 1: what they held at each step, what they went through,
    and the writes the trace records."""
    faults = common_faults(record)
    want = {"start": 0, "full": 5, "idle": 0, "full-again": 5, "kill": 0, "ignition-again": 5, "exit": 0}
    seen = {}
    for line in read(os.path.join(record, "leds-at")).splitlines():
        step, *values = line.split()
        seen[step] = values
    for step, lit in want.items():
        expected = ["1"] * lit + ["0"] * (5 - lit)
        if seen.get(step) != expected:
            faults.append(f"at {step} the lights held {seen.get(step)}, not {expected}")
    # The samples (as fast as the guest allows, so some counts pass unseen) are RPM1..k lit.
    states = [line.split()[1:] for line in read(os.path.join(record, "leds")).splitlines()]
    if odd := [s for s in states if s != sorted(s, reverse=True)]:
        faults.append(f"the lights were seen lit out of order: {odd[:3]}")
    if {s.count("1") for s in states} < {0, 5}:
        faults.append(f"the samples never saw all lit and all out: {states[:8]}")
    lit = [int(f["lit"]) for op, f in trace_lines(record) if op == "revlights"]
    if any(a == b for a, b in zip(lit, lit[1:])):
        faults.append(f"a write left the number lit unchanged: {lit}")
    if set(lit) != set(range(6)) or lit[-1:] != [0]:
        faults.append(f"the trace records the lights lit {lit}")
    if "rev lights" in read(os.path.join(record, "stderr")):
        faults.append("standard error speaks of the writable lights")
    # Read-only: one line, and the lights untouched.
    readonly = os.path.join(record, "read-only")
    faults += [f"read-only: {fault}" for fault in common_faults(readonly)]
    said = [line for line in read(os.path.join(readonly, "stderr")).splitlines() if "rev lights" in line]
    if len(said) != 1 or "Read-only file system" not in said[0] or "udev rule" not in said[0]:
        faults.append(f"read-only: standard error does not say why in one line: {said}")
    if any(op == "revlights" for op, _ in trace_lines(readonly)):
        faults.append("read-only: the lights were written")
    return faults
