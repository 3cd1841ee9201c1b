"""Judges the G29 and G27 scenarios (cases/lg4ff.sh): what the kernel's lg4ff driver sent the
emulated wheel (g29dev's log of every output report) against Zorbo's trace.

lg4ff passes on a constant force as `11 08 LL 80` with LL - 0x80 = the level / 256 after the
gain, and sends `13 00` (the slot stopped) for a level that rounds to none; ff-memless hands it
at most one update a jiffy (4 ms). Both are silence: `force level=0` and `stop`.
"""

import collections
import math
import os

import check

SILENCE_AFTER_PLUG = ["autocentre-off", "range", "leds"]  # what lg4ff sends at probe, in order
FULL_MASK = 0b11111                                          # the five rev lights


def events(record):
    """(µs, what, fields) of the wheel's log."""
    return [(int(f["us"]), what, f) for _, what, f in check.device_events(record) if "us" in f]


def is_force(what, f):
    return what == "out" and f.get("cmd") in ("force", "stop")


def force_level(f):
    return int(f["level"]) if f.get("cmd") == "force" else 0


def force_levels(evs, since=-1, until=1 << 62):
    return [(us, force_level(f)) for us, what, f in evs if is_force(what, f) and since <= us < until]


def marks(evs, text):
    return [us for us, what, f in evs if what == "mark" and f.get("text") == text]


def last_force_before(evs, until):
    """The level of the last force report before `until`, or None if there was none."""
    levels = force_levels(evs, until=until)
    return levels[-1][1] if levels else None


def clock_offset(evs, tl, since_us, until_us):
    """ms to add to the trace's clock for the wheel's: each traced start against the first
    force the wheel got after the Ignition landmark that preceded it (ff-memless sends it on
    the next jiffy). The median over the starts, None if no start was seen."""
    starts = [ms for ms, op, _, _ in tl if op == "start"]
    ignitions = [us for us in marks(evs, "ignition") if since_us <= us < until_us]
    offsets = []
    for ms, ignition in zip(starts, ignitions):
        first = next((us for us, x in force_levels(evs, since=ignition, until=until_us) if x), None)
        if first is not None:
            offsets.append(first / 1000 - ms)
    return sorted(offsets)[len(offsets) // 2] if offsets else None


def amplitude(levels, period_ms):
    """The amplitude of the sine the levels were taken from, from the bytes alone: arrival times
    say little (ff-memless holds a level until the next jiffy, a busy machine longer still).
    Zorbo computes its levels every check.UPDATE_US and the period is a whole number of ms, so
    in a steady stretch they fall on N phases a period apart: the sine through such a lattice,
    of whichever offset, that reproduces the bytes seen, from the highest to the lowest, and no
    bytes that were not seen. A byte is the level / 256 rounded down: it stands for the middle
    of its step."""
    period_us = period_ms * 1000
    n = period_us // math.gcd(period_us, check.UPDATE_US)
    # A byte seen once or twice is from the stretch's edge (the clocks meet to a few ms), not
    # from the lattice, whose bytes come round every period.
    counts = collections.Counter(x for _, x in levels)
    seen = sorted(x + 0.5 for x, count in counts.items() if count >= max(3, len(levels) / n / 4))
    if n < 3 or len(seen) < 3:
        return None
    top, bottom = seen[-1], seen[0]
    best = None
    # Updates faster than the jiffy reach the wheel one in two: then it may see every other
    # phase only, a lattice of half as many.
    lattices = [n] + ([n // 2] if n % 2 == 0 and n >= 6 else [])
    for n, i in ((n, i) for n in lattices for i in range(100)):  # the lattice's offset, across one step
        lattice = [math.sin(2 * math.pi * (j + i / 100) / n) for j in range(n)]
        high, low = max(lattice), min(lattice)
        a = (top - bottom) / (high - low)
        c = (top + bottom) / 2 - a * (high + low) / 2
        made = [a * v + c for v in lattice]
        miss = sum(min(abs(x - m) for m in made) for x in seen) / len(seen) + \
            sum(min(abs(m - x) for x in seen) for m in made) / len(made)
        if best is None or miss < best[0]:
            best = (miss, a)
    return best[1]


def timely(levels, close_us=2000):
    """The levels that arrived on time: ff-memless passes one a jiffy, so levels closer than
    that were held up on the way and all but the last arrived late."""
    return [p for p, q in zip(levels, levels[1:] + [(1 << 62, 0)]) if q[0] - p[0] >= close_us]


def sine_frequency(levels, want_hz):
    """Hz of the sine that fits the levels best, looked for between half and twice `want_hz`
    (a least-squares fit at each frequency, a coarse sweep and then a fine one around its best).
    Unlike zero crossings it takes every level into account: ff-memless passes at most one
    level a jiffy and often one in two, a handful for each period of a fast wave, and the
    crossings between so few points move by a quarter of a period from one to the next. A wave
    at another frequency fits best elsewhere, at the sweep's edge if it is beyond it. None when
    the levels span fewer than three periods."""
    if len(levels) < 12 or (levels[-1][0] - levels[0][0]) * want_hz < 3e6:
        return None
    mean = sum(x for _, x in levels) / len(levels)
    points = [(t / 1e6, x - mean) for t, x in levels]

    def best(frequencies):
        return max(frequencies, key=lambda f: math.hypot(*check.fit_sine(points, 2 * math.pi * f)))

    coarse = [want_hz * 2 ** (k / 100 - 1) for k in range(201)]
    hz = best(coarse)
    return best([hz * 2 ** (k / 2000) for k in range(-20, 21)])


def waves(evs, tl, offset_ms, until_us):
    """Faults of the steady stretches of one run of Zorbo, how many were checked and in how
    many of them the frequency could be measured."""
    faults, checked, timed = [], 0, 0
    levels = force_levels(evs, until=until_us)
    if not levels:
        return ["the wheel got no force"], 0, 0
    for begin, end, period, magnitude in check.steady_windows(tl, offset_ms, min(levels[-1][0], until_us)):
        window = [(t, x) for t, x in levels if begin <= t < end]
        if len(window) < 40:
            continue  # the virtual machine stalled through it
        checked += 1
        # Arrival times tell the frequency only for levels that were not held up on the way.
        want_hz = 1000 / period
        hz = sine_frequency(timely(window), want_hz)
        timed += hz is not None
        if hz is not None and abs(hz - want_hz) > 0.05 * want_hz:
            faults.append(f"{begin // 1000}..{end // 1000} ms: {hz:.2f} Hz, the trace's period {period} ms "
                          f"is {want_hz:.2f} Hz")
        got, want = amplitude(window, period), check.level(magnitude) / 256
        if got is None or abs(got - want) > 1:
            faults.append(f"{begin // 1000}..{end // 1000} ms: amplitude {got and round(got, 1)}, not {want:.1f} "
                          f"(magnitude {magnitude}, period {period} ms)")
    return faults, checked, timed


def probe_faults(evs):
    """After each plug lg4ff sends its probe reports; after that only Zorbo is heard, and it
    must never set the autocentre (the gain has no report of its own: it would show in the
    amplitudes)."""
    faults, skip, opened = [], [], False
    for us, what, f in evs:
        if what == "plugged":
            skip = list(SILENCE_AFTER_PLUG)
        elif what == "mark" and f.get("text") == "zorbo":
            opened = True
        elif what == "out":
            if skip:
                if f["cmd"] != skip.pop(0):
                    faults.append(f"at {us // 1000} ms lg4ff's probe sent {f['cmd']}, not {SILENCE_AFTER_PLUG}")
                    skip = []
                continue
            if opened and f["cmd"].startswith("autocentre"):
                faults.append(f"the autocentre was set after Zorbo started: {f['cmd']} at {us // 1000} ms")
                break
            if f["cmd"] not in ("force", "stop", "leds"):
                faults.append(f"the wheel got {f['cmd']} ({f.get('bytes')}) at {us // 1000} ms")
                break
    return faults


def stop_faults(evs, stops):
    """[(name, µs)]: the last force report before each moment must be silence. Returns the
    faults and how many were left pushing."""
    faults = []
    for name, us in stops:
        last = last_force_before(evs, us)
        if last != 0:
            when = f"by {us // 1000} ms" if us < 1 << 62 else "at the end"
            faults.append(f"{name}: the wheel was left pushing at level {last} ({when})")
    return faults, len(faults)


def kill_stops(evs):
    """Each Engine Kill, judged at the next Ignition landmark; Exit (or the end of Zorbo),
    judged at the end of the log."""
    kills, ignitions = marks(evs, "kill"), marks(evs, "ignition")
    stops = []
    for i, us in enumerate(kills):
        nxt = next((t for t in ignitions if t > us), None)
        if nxt is not None:
            stops.append((f"Engine Kill {i + 1}", nxt))
    return stops


def figures(evs, tl, offset_ms, stops, pushing):
    """One line: the reports a second while the engine ran, the throttle's latency and the
    stops that fell silent."""
    running = []  # (from µs, to µs) from the first force after each Ignition to the next Kill or Exit
    ends = sorted(marks(evs, "kill") + marks(evs, "exit") + marks(evs, "term"))
    for ignition in marks(evs, "ignition"):
        first = next((us for us, x in force_levels(evs, since=ignition) if x), None)
        end = next((t for t in ends if t > ignition), None)
        if first is not None and end is not None and end > first:
            running.append((first, end))
    count = sum(len(force_levels(evs, a, b)) for a, b in running)
    seconds = sum(b - a for a, b in running) / 1e6
    gaps = sorted(t1 - t0 for a, b in running for (t0, _), (t1, _) in zip(force_levels(evs, a, b),
                                                                          force_levels(evs, a, b)[1:]))
    latencies = []
    if offset_ms is not None:
        changes = [(ms + offset_ms) * 1000 for ms, op, _, _ in tl if op == "change"]
        levels = force_levels(evs)
        for move in (us for us, what, _ in evs if what == "axis"):
            if not any(a <= move < b for a, b in running):
                continue
            change = next((t for t in changes if t >= move), None)
            sent = next((t for t, _ in levels if change is not None and t >= change), None)
            if sent is not None and sent - move < 1e6:
                latencies.append((sent - move) / 1000)
    parts = [f"force reports {count / seconds:.0f} a second while the engine ran" if seconds else "engine never ran"]
    if gaps:
        parts.append(f"interval median {gaps[len(gaps) // 2] / 1000:.1f} ms, "
                     f"90th percentile {gaps[9 * len(gaps) // 10] / 1000:.1f} ms")
    if latencies:
        latencies.sort()
        parts.append(f"pedal to the first force at the new period: median {latencies[len(latencies) // 2]:.0f} ms, "
                     f"max {latencies[-1]:.0f} ms over {len(latencies)} moves")
    parts.append(f"stops silent: {len(stops) - pushing} of {len(stops)}")
    return "; ".join(parts)


def report_figures(record, name, line):
    with open(os.path.join(record, "figures"), "w") as f:
        f.write(line + "\n")
    print(f"    {name}: {line}")


def play_faults(record, name, rounds_wanted):
    """A G29 or G27 play: --devices, the probe, silence at every stop, the waves."""
    faults = check.common_faults(record)
    devices = check.read(os.path.join(record, "devices"))
    if "path: constant" not in devices or "driver logitech" not in devices:
        faults.append("--devices does not show the constant path and the logitech driver")
    evs = events(record)
    faults += probe_faults(evs)
    stops = kill_stops(evs)
    if len(stops) != rounds_wanted:
        faults.append(f"{len(stops)} Engine Kills were followed by an Ignition, not {rounds_wanted}")
    stops.append(("Exit", 1 << 62))
    stop_fault, pushing = stop_faults(evs, stops)
    faults += stop_fault
    tl = check.traced_timeline(record)
    offset = clock_offset(evs, tl, 0, 1 << 62)
    if offset is None:
        return faults + ["no traced start reached the wheel"]
    wave_faults, checked, timed = waves(evs, tl, offset, 1 << 62)
    faults += wave_faults
    periods = {p for _, _, p, _ in check.steady_windows(tl, offset, 1 << 62)}
    if checked < 3 or timed < 1 or len(periods) < 2:
        faults.append(f"only {checked} steady stretches ({sorted(periods)} ms) to check, "
                      f"{timed} of them timed well enough for the frequency")
    report_figures(record, name, figures(evs, tl, offset, stops, pushing))
    return faults


def judge_g29(record):
    return play_faults(record, "g29", 8)


def judge_g27(record):
    return play_faults(record, "g27", 1)


def judge_signals(record):
    """SIGTERM while running: silent after; a second Zorbo: the wheel unplugged and plugged
    back plays the engine again, and Exit leaves it silent."""
    faults = check.common_faults(record)
    code = check.read(os.path.join(record, "exit-term")).strip()
    if code != "0":
        faults.append(f"after SIGTERM zorbo's exit code was {code or 'never written'}")
    ops = [op for op, _ in check.trace_lines(record, "trace-term") if op != "revlights"]
    if ops[-3:] != ["destroy", "close", "release"]:
        faults.append(f"after SIGTERM the trace ends {ops[-3:]}")
    evs = events(record)
    faults += probe_faults(evs)
    second = marks(evs, "zorbo")[1:2]
    if not second:
        return faults + ["the second Zorbo was never started"]
    stop_fault, _ = stop_faults(evs, [("SIGTERM", second[0]), ("Exit", 1 << 62)])
    faults += stop_fault
    ops = [op for op, _ in check.trace_lines(record)]
    if "lost" not in ops or "back" not in ops[ops.index("lost"):]:
        faults.append(f"the trace does not record the wheel lost and back: {ops[:12]}")
    plugged = [us for us, what, _ in evs if what == "plugged"]
    if len(plugged) != 2:
        return faults + [f"the wheel was plugged {len(plugged)} times, not twice"]
    after = [x for _, x in force_levels(evs, since=plugged[1], until=marks(evs, "exit")[-1:][0] if marks(evs, "exit") else 1 << 62)]
    if sum(1 for x in after if x) < 100:
        faults.append(f"after the re-plug the wheel got {sum(1 for x in after if x)} forces: the engine did not play again")
    for trace_name, since, until in (("trace-term", 0, second[0]), ("trace", second[0], 1 << 62)):
        tl = check.traced_timeline(record, trace_name)
        offset = clock_offset(evs, tl, since, until)
        if offset is None:
            faults.append(f"{trace_name}: no traced start reached the wheel")
            continue
        faults += waves(evs, tl, offset, until)[0]
    return faults


def judge_rev_lights(record):
    """lg4ff's own LED class devices: the mask the wheel held at each landmark, each mask the
    first lights in order, all of 0..5 lit on the way, dark at the end, and the force silent."""
    faults = check.common_faults(record)
    if check.read(os.path.join(record, "leds")).count("::RPM") != 5:
        faults.append(f"lg4ff did not make five ::RPM lights: {check.read(os.path.join(record, 'leds')).split()}")
    evs = events(record)
    faults += probe_faults(evs)
    zorbo = marks(evs, "zorbo")
    masks = [(us, int(f["mask"])) for us, what, f in evs if what == "out" and f.get("cmd") == "leds"
             and zorbo and us > zorbo[0]]
    want = {"start": 0, "full": 5, "idle": 0, "full-again": 5, "killed": 0, "ignition-again": 5, "exit": 0}
    for step, lit in want.items():
        at = marks(evs, step)
        held = [m for us, m in masks if at and us < at[0]]
        got = held[-1] if held else 0
        if got != (1 << lit) - 1:
            faults.append(f"at {step} the lights held mask {got:05b}, not {(1 << lit) - 1:05b}")
    if odd := [m for _, m in masks if m & (m + 1)]:
        faults.append(f"the wheel was sent lights lit out of order: {[f'{m:05b}' for m in odd[:4]]}")
    if {bin(m).count("1") for _, m in masks} != set(range(6)):
        faults.append(f"the lights went through {sorted({bin(m).count('1') for _, m in masks})} lit, not 0..5")
    lit = [int(f["lit"]) for op, f in check.trace_lines(record) if op == "revlights"]
    if set(lit) != set(range(6)) or lit[-1:] != [0]:
        faults.append(f"the trace records the lights lit {lit}")
    faults += stop_faults(evs, [("SIGTERM", 1 << 62)])[0]
    return faults


def leds_before(evs, until):
    masks = [int(f["mask"]) for us, what, f in evs if what == "out" and f.get("cmd") == "leds" and us < until]
    return masks[-1] if masks else 0


def judge_killed(record):
    """A measurement: Zorbo killed outright 20 times while the engine ran. Whether the wheel was
    left pushing each time is recorded (the file `killed`) and printed; only a scenario that did
    not run is a fault."""
    evs = events(record)
    afters = [(n, marks(evs, f"after-{n}")) for n in range(1, 21)]
    done = [(f"kill {n}", at[0]) for n, at in afters if at]
    if len(done) != 20:
        return [f"only {len(done)} of 20 rounds were played: {check.read(os.path.join(record, 'notes')).strip()}"]
    _, pushing = stop_faults(evs, done)
    played = [n for n in range(1, 21) if force_levels(evs, marks(evs, f"round-{n}")[0], marks(evs, f"killed-{n}")[0])]
    # The rev lights have no one to put them out either: Zorbo's next start does.
    lit = sum(1 for _, us in done if leds_before(evs, us))
    line = f"left pushing {pushing} of 20, rev lights left lit {lit} of 20 " \
           f"(the engine reached the wheel in {len(played)} rounds)"
    with open(os.path.join(record, "killed"), "w") as f:
        f.write(line + "\n")
    print(f"    g29-killed: {line}")
    return [] if len(played) == 20 else [f"the engine reached the wheel in only {len(played)} of 20 rounds"]


JUDGES = {
    "g29": judge_g29,
    "g29-signals": judge_signals,
    "g29-rev-lights": judge_rev_lights,
    "g27": judge_g27,
    "g29-killed": judge_killed,
}
