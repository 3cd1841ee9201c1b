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


def trace_lines(record, name="trace"):
    lines = []
    for line in read(os.path.join(record, name)).splitlines():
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


UPDATE_US = 4000      # ConstantLevels::kIntervalUs: the constant-force path's update grid
LATE_TICKS = -(-10_000 // UPDATE_US)  # how many ticks late a level may arrive: 10 ms
SETTLE_MS = 150       # after a traced change: the next rev tick, the glide and the change itself


def traced_timeline(record, name="trace"):
    """[(trace ms, op, period ms, magnitude)] for the Engine's start, stop and changes in the
    trace file `name`."""
    timeline, period, magnitude = [], PROJECT_PERIOD_MS, PROJECT_MAGNITUDE
    for line in read(os.path.join(record, name)).splitlines():
        parts = line.split(" ", 2)
        if len(parts) < 2 or not parts[0].isdigit():
            continue
        op, f = parts[1], fields(line)
        if op == "create" and f.get("ok") == "1":
            period, magnitude = PROJECT_PERIOD_MS, PROJECT_MAGNITUDE
        elif op == "change":
            period = int(f.get("period", period))
            magnitude = int(f.get("magnitude", magnitude))
        elif not (op in ("stop", "destroy") or (op in ("start", "create") and f.get("ok") == "1")):
            continue
        timeline.append((int(parts[0]), op, period, magnitude))
    return timeline


def runs(events):
    """[(play µs, [(µs, level)...])]: the levels sent from each play of the effect to its stop."""
    out, current = [], None
    for _, what, f in events:
        if what == "play":
            current = (int(f["us"]), [])
            out.append(current)
        elif what == "stop":
            current = None
        elif what == "upload" and current is not None and f.get("type") == "constant":
            current[1].append((int(f["us"]), int(f["level"])))
    return out


def frequency(levels):
    """Hz from the median time between rising zero crossings (interpolated in time), counting
    only the periods the device was updated through: no gap between levels longer than a fifth
    of the interval or one and a half update ticks, whichever is longer, which could hide a
    crossing. A busy virtual machine stalls the update
    thread now and then; the device is then not told anything, which is no fault of the wave."""
    crossings = []
    for i, ((t0, a), (t1, b)) in enumerate(zip(levels, levels[1:])):
        if a < 0 <= b:
            crossings.append((t0 + (t1 - t0) * -a / (b - a), i))
    intervals = []
    for (c0, i0), (c1, i1) in zip(crossings, crossings[1:]):
        gap = max(levels[j + 1][0] - levels[j][0] for j in range(i0, i1 + 1))
        if gap <= max((c1 - c0) / 5, 1.5 * UPDATE_US):
            intervals.append(c1 - c0)
    if len(intervals) < 3:
        return None
    return 1e6 / sorted(intervals)[len(intervals) // 2]


def fit_sine(points, w):
    """(a, b) of the least-squares a cos(w t) + b sin(w t) through the (t, level) points."""
    rows = [(math.cos(w * t), math.sin(w * t), x) for t, x in points]
    cc = sum(c * c for c, _, _ in rows)
    ss = sum(s * s for _, s, _ in rows)
    cs = sum(c * s for c, s, _ in rows)
    cx = sum(c * x for c, _, x in rows)
    sx = sum(s * x for _, s, x in rows)
    det = cc * ss - cs * cs
    return (cx * ss - sx * cs) / det, (sx * cc - cx * cs) / det


def amplitude(levels, period_ms, grid_us):
    """The amplitude of the sine at the period that best fits the levels, each placed on the
    update tick it was computed for: a fit, as the samples rarely fall on the peak itself.

    A level is never sent before its tick and may arrive late (the thread woke late, the kernel
    handed it over late; a busy virtual machine makes that milliseconds), so its tick is the one
    its arrival rounds down to or one of those in the 10 ms before. Each level takes whichever of them
    the sine fitted so far explains best, and levels that no tick explains are left out."""
    w = 2 * math.pi * UPDATE_US / (period_ms * 1000)
    latest = [(int((t - grid_us) // UPDATE_US), x) for t, x in levels]
    points = latest
    for _ in range(6):
        a, b = fit_sine(points, w)

        def off(k, x):
            return abs(x - a * math.cos(w * k) - b * math.sin(w * k))

        points = [min(((k - d, x) for d in range(1 + LATE_TICKS)), key=lambda p: off(*p)) for k, x in latest]
        residuals = sorted(off(k, x) for k, x in points)
        limit = max(3 * residuals[len(residuals) // 2], 2)
        points = [(k, x) for k, x in points if off(k, x) <= limit]
    return math.hypot(*fit_sine(points, w))


def grid_origin(play_us, levels):
    """Where the update grid lies: the earliest arrivals (a low percentile, around the circular
    mean of the arrival times modulo the interval) are taken as on time."""
    angles = [2 * math.pi * ((t - play_us) % UPDATE_US) / UPDATE_US for t, _ in levels]
    mean = play_us + (math.atan2(sum(map(math.sin, angles)), sum(map(math.cos, angles))) % (2 * math.pi)) \
        / (2 * math.pi) * UPDATE_US
    spread = sorted((t - mean + UPDATE_US / 2) % UPDATE_US - UPDATE_US / 2 for t, _ in levels)
    return mean + spread[len(spread) // 20]


def steady_windows(timeline, offset_ms, end_us):
    """(from µs, to µs, period, magnitude) on the device's clock for each stretch of at least
    400 ms, settling time excluded, in which the trace changed nothing."""
    windows = []
    for (ms, op, period, magnitude), nxt in zip(timeline, timeline[1:] + [(None,) * 4]):
        if op not in ("start", "change"):
            continue
        begin = (ms + offset_ms + SETTLE_MS) * 1000
        end = (nxt[0] + offset_ms) * 1000 if nxt[0] is not None else end_us
        if end - begin >= 400_000:
            windows.append((begin, end, period, magnitude))
    return windows


def check_constant_wheel(record):
    faults = common_faults(record)
    devices = read(os.path.join(record, "devices"))
    if "path: constant (only constant force" not in devices:
        faults.append("--devices does not show the constant path and why")
    if 'TVX_DEVICE=auto picks: joystick:0 "Zorbo Lab Constant Wheel" (constant)' not in devices:
        faults.append("--devices does not pick the constant-force wheel")
    if not read(os.path.join(record, "trace")).split("\n")[0].endswith('name="Zorbo Lab Constant Wheel"'):
        faults.append("the constant-force wheel was not opened")
    events = device_events(record)
    uploads = [(ms, f) for ms, what, f in events if what == "upload"]
    news = [f for _, f in uploads if f.get("update") == "0"]
    creates = [op for ms, op, _, _ in traced_timeline(record) if op == "create"]
    if len(news) != len(creates):
        faults.append(f"{len(news)} effects were uploaded for {len(creates)} traced creates")
    for ms, f in uploads:
        if f.get("type") != "constant" or f.get("direction") == "0" or f.get("length") != "0":
            faults.append(f"at {ms} ms the device got {f}")
            break

    faults += force_left_at_zero(events)

    timeline = traced_timeline(record)
    played = runs(events)
    starts = [ms for ms, op, _, _ in timeline if op == "start"]
    if len(played) != 2 or len(starts) != 2:
        return faults + [f"the device played {len(played)} times, the trace started {len(starts)} times"]
    # The trace and the device keep different clocks: the first play is where they meet.
    offset_ms = played[0][0] / 1000 - starts[0]
    checked = 0
    for play_us, levels in played:
        if not levels:
            faults.append(f"no levels after the play at {play_us // 1000} ms")
            continue
        origin = grid_origin(play_us, levels)
        for begin, end, period, magnitude in steady_windows(timeline, offset_ms, levels[-1][0]):
            window = [(t, x) for t, x in levels if begin <= t < end]
            if len(window) < 50:
                continue  # the virtual machine stalled through it: the device was told nothing
            hz, want_hz = frequency(window), 1000 / period
            if hz is None:
                continue  # stalled so often that fewer than three whole periods were seen through
            checked += 1
            if abs(hz - want_hz) > 0.05 * want_hz:
                faults.append(f"{begin // 1000}..{end // 1000} ms: {hz:.2f} Hz, the trace's period "
                              f"{period} ms is {want_hz:.2f} Hz")
            # Half a second at a time: a stall long enough to lose the grid's count shifts the
            # ticks after it, not the wave.
            chunks = [[(t, x) for t, x in window if start <= t < start + 500_000]
                      for start in range(int(begin), int(end), 500_000)]
            fits = sorted(amplitude(c, period, origin) for c in chunks if len(c) >= 50)
            got, want = (fits[len(fits) // 2] if fits else 0), level(magnitude)
            if abs(got - want) > 1:
                faults.append(f"{begin // 1000}..{end // 1000} ms: amplitude {got:.1f}, not {want} "
                              f"(magnitude {magnitude})")
    periods = {p for *_, p, _ in steady_windows(timeline, offset_ms, 1 << 62)}
    if checked < 4 or len(periods) < 3:
        faults.append(f"only {checked} steady stretches ({sorted(periods)} ms) to check")
    return faults


def force_left_at_zero(events):
    """Every stop, and the end, leave the force at zero: level 0 before each stop (the kernel
    adds one of its own before an erase), and the effect erased last."""
    faults, last_level = [], None
    for ms, what, f in events:
        if what in ("plugged", "unplugged"):
            last_level = None
        elif what == "upload":
            last_level = f.get("level")
        elif what == "stop" and last_level != "0":
            faults.append(f"the effect was stopped at {ms} ms at level {last_level}, not 0")
    ends = [what for _, what, _ in events if what in ("upload", "play", "stop", "erase")]
    if ends[-1:] != ["erase"]:
        faults.append(f"the device's last events were {ends[-3:]}, not the effect erased")
    return faults


def check_constant_replug(record):
    """Unplugged while the engine runs and plugged back: the effect is uploaded and played again
    and the levels follow the engine, faster after the throttle is pushed further."""
    faults = common_faults(record)
    ops = [op for op, _ in trace_lines(record)]
    if "lost" not in ops or "back" not in ops[ops.index("lost"):]:
        faults.append(f"the trace does not record the device lost and back: {ops[:12]}")
    if said := read(os.path.join(record, "stderr")).strip():
        faults.append(f"standard error is not empty: {said.splitlines()}")
    events = device_events(record)
    faults += force_left_at_zero(events)
    plugged = [ms for ms, what, _ in events if what == "plugged"]
    if len(plugged) != 2:
        return faults + [f"the device was plugged {len(plugged)} times, not twice"]
    before = runs([e for e in events if e[0] < plugged[1]])
    after = [e for e in events if e[0] >= plugged[1]]
    uploads = [f for _, what, f in after if what == "upload"]
    if not before or not any(x for _, x in before[0][1]):
        faults.append("the wheel felt nothing before it was unplugged")
    if not uploads or uploads[0].get("update") != "0" or uploads[0].get("type") != "constant":
        faults.append("the effect was not uploaded again on return")
    played = runs(after)
    if len(played) != 1 or len(played[0][1]) < 100:
        return faults + [f"after the return the device played {[len(ls) for _, ls in played]} levels, "
                         "not one run of them"]
    # Whatever the period, a wave crosses zero; the throttle pushed to the floor after the return
    # makes it cross more often.
    moved = next((int(f["us"]) for _, what, f in after if what == "axis"), None)
    levels = played[0][1]

    def crossings_per_s(part):
        rising = sum(1 for (_, a), (_, b) in zip(part, part[1:]) if a < 0 <= b)
        return rising / max((part[-1][0] - part[0][0]) / 1e6, 1e-3) if len(part) > 1 else 0

    early = [(t, x) for t, x in levels if moved is None or t < moved]
    late = [(t, x) for t, x in levels if moved is not None and t >= moved + 500_000]
    if not early or not late or crossings_per_s(late) <= crossings_per_s(early):
        faults.append(f"after the return the wave did not quicken with the throttle "
                      f"({crossings_per_s(early):.1f} then {crossings_per_s(late):.1f} Hz)")
    return faults


def constant_latency(record):
    """ms from each axis move to the first level sent after the engine took it up: the first
    traced change after the move, on the device's clock (the trace's first start is the
    device's first play, to a few ms), then the next level the device received. The wave
    extrapolated across the move would say it without the trace, but a busy virtual machine's
    stalls look like changes to it."""
    events = device_events(record)
    timeline = traced_timeline(record)
    played = runs(events)
    starts = [ms for ms, op, _, _ in timeline if op == "start"]
    if not played or not starts:
        return []
    offset_ms = played[0][0] / 1000 - starts[0]
    changes = [(ms + offset_ms) * 1000 for ms, op, _, _ in timeline if op == "change"]
    levels = [t for _, ls in played for t, _ in ls]
    found = []
    for move in (int(f["us"]) for _, what, f in events if what == "axis"):
        change = next((t for t in changes if t >= move), None)
        sent = next((t for t in levels if change is not None and t >= change), None)
        if sent is not None:
            found.append((sent - move) / 1000)
    return found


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


def traced_periods(record, name):
    return [int(f["period"]) for op, f in trace_lines(record, name) if op == "change" and "period" in f]


def check_same_revs(record, shown):
    """A run with TVX_THROTTLE set against the Y axis run before it (its records end in -y): the
    same periods in the same order. `shown` are lines --devices must show for that device."""
    faults = common_faults(record)
    code = read(os.path.join(record, "exit-y")).strip()
    if code != "0":
        faults.append(f"the Y axis run's exit code was {code or 'never written'}")
    devices = read(os.path.join(record, "devices"))
    for line in shown:
        if line not in devices:
            faults.append(f"--devices does not show {line!r}")
    if "cannot be used" in read(os.path.join(record, "stderr")):
        faults.append(f"the chosen throttle was refused: {read(os.path.join(record, 'stderr')).strip()!r}")
    want, got = traced_periods(record, "trace-y"), traced_periods(record, "trace")
    if len(set(want)) < 10:
        faults.append(f"the Y axis run revved through only {len(set(want))} periods: {want}")
    if got != want:
        faults.append(f"the periods differ from the Y axis run's: {got} against {want}")
    return faults


def constant_figures(record):
    """One line: the updates the device got, the update thread's CPU and the throttle's latency."""
    levels = [t for _, ls in runs(device_events(record)) for t, _ in ls]
    gaps = sorted(b - a for a, b in zip(levels, levels[1:]))
    cpu = fields(read(os.path.join(record, "cpu")))
    parts = []
    if gaps:
        parts.append(f"updates {len(levels)}, interval median {gaps[len(gaps) // 2] / 1000:.1f} ms, "
                     f"90th percentile {gaps[9 * len(gaps) // 10] / 1000:.1f} ms")
    if cpu.get("ns"):
        seconds = int(cpu["ns"]) / 1e9
        tck = int(cpu.get("clk_tck", 100))
        parts.append(f"update thread CPU {100 * int(cpu['thread_ticks']) / tck / seconds:.1f} % "
                     f"(zorbo {100 * int(cpu['process_ticks']) / tck / seconds:.1f} %) over {seconds:.1f} s")
    parts.append("axis move to the device: " + ", ".join(f"{ms:.0f}" for ms in constant_latency(record)) + " ms")
    return "; ".join(parts)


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
    return faults


def check_rev_lights_read_only(record):
    """The same lights on a read-only tree: one line says why, and they are left untouched."""
    faults = []
    readonly = os.path.join(record, "read-only")
    faults += [f"read-only: {fault}" for fault in common_faults(readonly)]
    said = [line for line in read(os.path.join(readonly, "stderr")).splitlines() if "rev lights" in line]
    if len(said) != 1 or "Read-only file system" not in said[0] or "udev rule" not in said[0]:
        faults.append(f"read-only: standard error does not say why in one line: {said}")
    if any(op == "revlights" for op, _ in trace_lines(readonly)):
        faults.append("read-only: the lights were written")
    return faults
