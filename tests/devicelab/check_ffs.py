"""Judges the FunctionFS devices' scenarios (cases/ffs.sh): the USB HID PID wheel under usbhid and
hid-pidff (piddev) and the wired Xbox 360 pad under xpad (xboxdev), report by report against
Zorbo's trace.

    check_ffs.py RECORD...     prints the figures of each record: reports per second while the
                               engine runs, and the time from each throttle move to the first
                               report that carries its change
"""

import os
import sys

import check

DRIVER_FULL_SCALE = 32767  # the kernel's magnitude for the field's logical maximum


def driver_magnitude(level):
    """hid-pidff's scaling of a kernel magnitude onto Set Periodic's 0..10000 field."""
    return level * 10000 // DRIVER_FULL_SCALE if level >= 0 else -(-level * 10000 // 32768)


def after_mark(events, label):
    """The events after the first "mark label=LABEL" line."""
    for i, (_, what, f) in enumerate(events):
        if what == "mark" and f.get("label") == label:
            return events[i + 1:]
    return []


def marks(events, label):
    return [ms for ms, what, f in events if what == "mark" and f.get("label") == label]


def collapse_stops(tokens):
    """The kernel's core stops an effect before hid-pidff's erase stops it again: one stop."""
    return [t for i, t in enumerate(tokens) if not (t == ("stop",) and i and tokens[i - 1] == ("stop",))]


def dmesg_faults(record):
    dmesg = check.read(os.path.join(record, "dmesg"))
    if not dmesg:
        return ["no dmesg was saved"]
    return [f"dmesg: {line.strip()}" for line in dmesg.splitlines() if "output queue full" in line][:3]


# --- the PID wheel

def pid_received(events):
    """Tokens as check.expected_periodic writes them, from the reports hid-pidff sent, and the
    faults of their fields: every report after Zorbo started."""
    tokens, faults = [], []
    block, created, allocated, playing = None, False, set(), set()
    for ms, what, f in events:
        name = f.get("name")
        if what not in ("out", "set-report", "get-report") or name is None:
            continue
        index = f.get("block")
        if name == "create-new-effect" and what == "set-report":
            created = True
            if f.get("type") != "sine":
                faults.append(f"a {f.get('type')} effect was created at {ms} ms")
        elif name == "block-load":
            if f.get("status") == "success":
                block = index
                allocated.add(index)
        elif name == "device-gain":
            faults.append(f"the device gain was set to {f.get('gain')} at {ms} ms")
        elif index == "1":
            faults.append(f"the centring spring (block 1) was touched at {ms} ms: {name} {f}")
        elif name == "set-effect":
            for key, want in (("type", "sine"), ("duration", "infinite"), ("start_delay", "0"),
                              ("trigger_button", "0")):
                if f.get(key) != want:
                    faults.append(f"Set Effect's {key} was {f.get(key)} at {ms} ms, not {want}")
            if f.get("direction") == "0":
                faults.append(f"Set Effect's direction was 0 at {ms} ms")
        elif name == "set-periodic":
            if index != block:
                faults.append(f"Set Periodic at {ms} ms went to block {index}, not {block}")
            if f.get("offset") != "0" or f.get("phase") != "0":
                faults.append(f"Set Periodic at {ms} ms had offset {f.get('offset')}, phase {f.get('phase')}")
            tokens.append(("new" if created else "update", int(f["period"]), int(f["magnitude"])))
            created = False
        elif name == "effect-operation":
            if index != block:
                faults.append(f"an effect operation at {ms} ms went to block {index}, not {block}")
            if f.get("op") in ("start", "solo"):
                tokens.append(("play",))
                playing.add(index)
            else:
                tokens.append(("stop",))
                playing.discard(index)
        elif name == "block-free":
            tokens.append(("erase",))
            allocated.discard(index)
            playing.discard(index)
        else:
            faults.append(f"an unexpected {name} report at {ms} ms")
    if playing:
        faults.append(f"blocks {sorted(playing)} were still playing at the end")
    if allocated:
        faults.append(f"blocks {sorted(allocated)} were never freed")
    return tokens, faults


def pid_expected(record):
    return collapse_stops([(t[0], t[1], driver_magnitude(t[2])) if len(t) == 3 else t
                           for t in check.expected_periodic(record)])


def stops_after(events, label, until_label):
    """Faults when the first effect operation after each LABEL mark (before the next
    UNTIL_LABEL mark) is not a stop."""
    faults = []
    for at in marks(events, label):
        later = [f for ms, what, f in events if ms >= at and f.get("name") == "effect-operation"]
        nxt = [ms for ms in marks(events, until_label) if ms > at]
        if nxt:
            later = [f for ms, what, f in events if at <= ms < nxt[0] and f.get("name") == "effect-operation"]
        if not later or later[0].get("op") != "stop":
            faults.append(f"no stop after the {label} at {at} ms: {[f.get('op') for f in later[:3]]}")
    return faults


def opening(record, path, driver):
    """The faults of the record's start (check.common_faults, --devices not showing PATH on
    DRIVER), the device's events and those after Zorbo started (none: a fault says so)."""
    faults = check.common_faults(record)
    devices = check.read(os.path.join(record, "devices"))
    if f"path: {path}" not in devices or f"driver {driver}" not in devices:
        faults.append(f"--devices does not show the {path} path on {driver}")
    events = check.device_events(record)
    playing = after_mark(events, "zorbo")
    if not playing:
        faults.append("the device's log has no mark where Zorbo started")
    return faults, events, playing


def check_pid_wheel(record):
    faults, events, playing = opening(record, "periodic", "hid-generic")
    if not playing:
        return faults
    got, field_faults = pid_received(playing)
    faults += field_faults[:6]
    if difference := check.first_difference(collapse_stops(got), pid_expected(record)):
        faults.append(difference)
    updates = [t for t in got if t[0] == "update"]
    if len(updates) < 10 or len({t[1] for t in got if len(t) == 3}) < 5:
        faults.append(f"only {len(updates)} Set Periodic updates, periods {sorted({t[1] for t in got if len(t) == 3})}")
    faults += stops_after(events, "kill", "ignition") + stops_after(events, "exit", "none")
    return faults + dmesg_faults(record)


def check_pid_wheel_constant(record):
    """The constant-force stream on the PID base: usbhid passes every level on (no memless layer
    thins it), its queue never overflows, and every Engine Kill and the Exit leave the base at
    level 0 and stopped, the block freed."""
    faults, events, playing = opening(record, "constant", "hid-generic")
    if not playing:
        return faults
    reports = [(ms, f) for ms, what, f in playing if what in ("out", "set-report") and f.get("name")]
    for ms, f in reports:
        if f["name"] in ("device-gain", "set-condition") or f.get("block") == "1":
            faults.append(f"{f['name']} at {ms} ms: Zorbo changed the base's gain or its own spring")
            break
    levels = [(ms, int(f["magnitude"])) for ms, f in reports if f["name"] == "set-constant"]
    ignitions, kills = marks(events, "ignition"), marks(events, "kill")
    if ignitions and kills:
        running = [x for ms, x in levels if ignitions[0] <= ms < kills[0]]
        if len(running) < 100 or len(set(running)) < 20:
            faults.append(f"only {len(running)} levels ({len(set(running))} different) while the engine ran")
    ends = kills + marks(events, "exit")
    for at in ends:
        nxt = [ms for ms in ignitions if ms > at]
        until = nxt[0] if nxt else 1 << 62
        after = [(ms, f) for ms, f in reports if at <= ms < until]
        stop = next((ms for ms, f in after if f["name"] == "effect-operation" and f.get("op") == "stop"), None)
        before_stop = [x for ms, x in levels if ms < (stop if stop is not None else until)]
        if stop is None:
            faults.append(f"no stop after the Engine Kill or Exit at {at} ms")
        elif before_stop and before_stop[-1] != 0:
            faults.append(f"the stop at {stop} ms came after level {before_stop[-1]}, not 0")
        if [x for ms, x in levels if stop is not None and stop < ms < until and x != 0]:
            faults.append(f"a level was sent after the stop at {stop} ms")
    if not any(f["name"] == "block-free" for _, f in reports):
        faults.append("the effect's block was never freed")
    return faults + dmesg_faults(record)


# --- the Xbox 360 pad

def xbox_levels(events):
    levels = []
    for _, what, f in events:
        if what == "out" and f.get("name") == "rumble":
            now = (int(f["strong"]), int(f["weak"]))
            if not levels or levels[-1] != now:
                levels.append(now)
    return levels


def check_xbox360(record):
    faults, events, playing = opening(record, "rumble", "xpad")
    if not playing:
        return faults
    if odd := [f.get("bytes") for _, what, f in playing if what == "out" and f.get("name") == "unknown"]:
        faults.append(f"reports xpad does not send to a 360 pad: {odd[:3]}")
    got = xbox_levels(playing)
    want = []
    for strong, weak in check.expected_rumble(record):
        now = (strong // 256, weak // 256)  # xpad sends the high bytes
        if not want or want[-1] != now:
            want.append(now)
    if difference := check.first_difference(got, want):
        faults.append(difference)
    if len(got) < 8:
        faults.append(f"only {len(got)} motor levels reached the pad")
    # Silent after Engine Kill (until the next Ignition) and at the end.
    kills, ignitions = marks(events, "kill"), marks(events, "ignition")
    for at in kills:
        until = min([ms for ms in ignitions if ms > at], default=1 << 62)
        held = xbox_levels([e for e in events if e[0] < until])
        if not held or held[-1] != (0, 0):
            faults.append(f"after the Engine Kill at {at} ms the motors held {held[-1:]}")
    if not got or got[-1] != (0, 0):
        faults.append(f"the motors were left at {got[-1] if got else None}")
    return faults


# --- figures

def figures(record):
    """Reports per second from Ignition to Engine Kill, and ms from each throttle move to the
    first report carrying a new period (PID) or new motor levels (pad)."""
    events = check.device_events(record)
    ignitions, kills = marks(events, "ignition"), marks(events, "kill")
    if not ignitions or not kills:
        return "no Ignition and Engine Kill marks"
    begin, end = ignitions[0], kills[0]
    sent = [(ms, f) for ms, what, f in events if what == "out" and begin <= ms < end]
    per_s = len(sent) / max((end - begin) / 1000, 1e-3)
    pid = any(f.get("name") in ("set-periodic", "set-constant") for _, f in sent)
    if any(f.get("name") == "set-constant" for _, f in sent):
        return f"{len(sent)} reports in {(end - begin) / 1000:.1f} s of engine ({per_s:.1f}/s)"

    def value(f):
        if pid:
            return f.get("period") if f.get("name") == "set-periodic" else None
        return (f.get("strong"), f.get("weak")) if f.get("name") == "rumble" else None

    moves = [(ms, f) for ms, what, f in events if what == "axis"]
    latencies = []
    for i, (at, _) in enumerate(moves):
        until = moves[i + 1][0] if i + 1 < len(moves) else 1 << 62
        before = [value(f) for ms, what, f in events if ms < at and what == "out" and value(f) is not None]
        first = next((ms for ms, what, f in events if at <= ms < until and what == "out"
                      and value(f) is not None and value(f) != (before[-1] if before else None)), None)
        latencies.append("-" if first is None else str(first - at))
    return (f"{len(sent)} reports in {(end - begin) / 1000:.1f} s of engine ({per_s:.1f}/s); "
            f"throttle move to the first new {'period' if pid else 'motor levels'}: {', '.join(latencies)} ms")


JUDGES = {"pid-wheel": check_pid_wheel, "pid-wheel-constant": check_pid_wheel_constant, "xbox360": check_xbox360}

if __name__ == "__main__":
    for path in sys.argv[1:]:
        print(f"{os.path.basename(path.rstrip('/'))}: {figures(path)}")
