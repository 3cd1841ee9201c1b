"""Judges the scenarios of a racing game's force feedback beside Zorbo's engine (cases/game.sh):
what the wheel received while a stand-in game held a constant force on it and Zorbo, driven by
the game's telemetry, played the engine.

    check_game.py RECORD...     prints the figures of each record

The G29's memless layer sums the two constant forces into one report (`11 08 LL 80`, LL - 0x80
the sum of each level / 256): the game's level alone before Zorbo plays and after each stop,
swinging around it while the engine runs, silence only once the game has ended. The PID base
keeps each effect in a block of its own: the game's and Zorbo's, each started and stopped on
its own.

The clocks: Zorbo's trace counts ms from its start; the device's log µs from its own, and its
"clock monotonic_ns=" line says where that was on CLOCK_MONOTONIC, which telemetry-replay's
--log times each packet on. The trace meets the device's log where a traced start reaches it.
"""

import math
import os
import re
import struct
import sys

import check
import check_ffs
import check_lg4ff

HERE = os.path.dirname(os.path.abspath(__file__))
GAME_LEVEL = 8192              # standin-game's constant force
SILENCE_MS = 2000              # telemetry::kSilenceMs: a silent game is waited for, at idle
REV_TICK_MS = 110              # the engine's rev step
SLACK_MS = 60                  # the clocks meet to a few ms; the guest's timers run late by more


def sweep_redline():
    """The redline the standard sweep's packets carry."""
    found = re.search(r"^redline\s+(\d+)", check.read(os.path.join(HERE, "../telemetry/sweep.txt")), re.M)
    return int(found.group(1)) if found else None


# --- the engine model's periods (engine/EngineModel.cpp), in whole ms as the trace has them

def rising_ms(level):
    return int(200000.0 / (math.sqrt(level) + 4.0)) // 1000


def falling_ms(level):
    return 200000000 // (level * level + 4000) // 1000


def throttle_for(rpm, redline):
    return max(0, min(100, int(rpm * 100 / redline)))


# --- the records

def marks(events, label):
    """µs of the device's landmarks: lg4ff's wheel writes them as text=, the PID base as label=."""
    return [int(f["us"]) for _, what, f in events if what == "mark" and label in (f.get("text"), f.get("label"))]


def clock_ns(events):
    return next((int(f["monotonic_ns"]) for _, what, f in events if what == "clock"), None)


def replay_log(record, name):
    """[(CLOCK_MONOTONIC ns, rpm or None for a bad packet)] of one play."""
    packets = []
    for line in check.read(os.path.join(record, name)).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[0].isdigit():
            packets.append((int(parts[0]), None if parts[1] == "-" else float(parts[1])))
    return packets


def median(values):
    values = sorted(values)
    return values[len(values) // 2]


def trace_offset(starts_ms, reached_us):
    """ms to add to the trace's clock for the device's: each traced start against when it
    reached the device, the median of them."""
    offsets = [us / 1000 - ms for ms, us in zip(starts_ms, reached_us) if us is not None]
    return median(offsets) if offsets else None


def drop_faults(record):
    """Zorbo's closing line counts the bad packets of bad.txt's recording, each by its kind."""
    short = other = out_of_range = 0
    for line in check.read(os.path.join(record, "bad.rec")).splitlines():
        parts = line.split("#")[0].split()
        if len(parts) != 2 or not re.fullmatch(r"[\d.]+", parts[0]):
            continue
        size = len(parts[1]) // 2
        if size < 264:
            short += 1
        elif size != 264:
            other += 1
        else:
            rpm = 10 * struct.unpack_from("<f", bytes.fromhex(parts[1]), 37 * 4)[0]
            out_of_range += not 0 <= rpm <= 100000
    total = short + other + out_of_range
    said = [line for line in check.read(os.path.join(record, "stderr")).splitlines() if "dropped" in line]
    want = [f"zorbo: {total} Codemasters packets were dropped:", f"{short} too short", f"{other} of another game",
            f"{out_of_range} with an RPM"]
    if len(said) != 1 or not said[0].startswith(want[0]) or not all(w in said[0] for w in want[1:]):
        return [f"standard error does not count the {total} dropped packets ({short} too short, {other} of "
                f"another game, {out_of_range} out of range) in one line: {said}"]
    return []


def side_faults(record):
    """The game held and ended cleanly; both plays sent everything."""
    faults = []
    out = check.read(os.path.join(record, "game.out"))
    if "holding" not in out or "stopped" not in out or check.read(os.path.join(record, "game.exit")).strip() != "0":
        faults.append(f"the game did not hold and end cleanly: {out.strip()!r} "
                      f"{check.read(os.path.join(record, 'game.err')).strip()!r}")
    sent = check.read(os.path.join(record, "replay.out")).splitlines()
    if len(sent) != 2 or not sent[0].startswith("sent 600 Codemasters packets, 0 of them bad") or \
            " 13 of them bad" not in sent[1]:
        faults.append(f"telemetry-replay said {sent} {check.read(os.path.join(record, 'replay.err')).strip()!r}")
    return faults


# --- the engine follows the telemetry

def follow_faults(record, tl, events, offset_ms):
    """The traced periods against the standard sweep's packets, both on the trace's clock: the
    revs rise through the pulls to the redline's period, hold through the first 2 s of the
    pause, fall back toward idle after them, settle at the idle's period and fall to a standstill
    2 s after the last packet. Returns the faults and the figure line."""
    start_ns, redline = clock_ns(events), sweep_redline()
    if start_ns is None or offset_ms is None:
        return ["the trace and the telemetry cannot be lined up (no clock line, or no traced start "
                "reached the device)"], "the clocks could not be lined up"
    packets = [((ns - start_ns) / 1e6 - offset_ms, rpm) for ns, rpm in replay_log(record, "replay.log") if rpm is not None]
    if len(packets) < 100 or redline is None:
        return [f"only {len(packets)} packets were logged, redline {redline}"], "no packets"
    changes = [(ms, period) for ms, op, period, _ in tl if op == "change"]

    def period_at(t):
        held = [period for ms, op, period, _ in tl if ms <= t and op in ("start", "change")]
        return held[-1] if held else None

    def changes_in(a, b):
        return [(ms, p) for ms, p in changes if a <= ms < b]

    faults = []
    first, end = packets[0][0], packets[-1][0]
    gap, pause = max((b[0] - a[0], i) for i, (a, b) in enumerate(zip(packets, packets[1:])))
    paused, resumed = packets[pause][0], packets[pause + 1][0]
    top = rising_ms(100)
    reached = [p for _, p in changes_in(first, paused + 3 * REV_TICK_MS)]
    if not reached or min(reached) > top:
        faults.append(f"the pulls never took the engine to the redline's period {top} ms: {sorted(set(reached))}")
    taken = changes_in(first, first + 1000)
    if not taken or taken[0][0] - first > REV_TICK_MS + SLACK_MS:
        faults.append(f"the first packet at {first:.0f} ms was first taken up at {taken[0][0] if taken else None} ms")
    # The pause: the newest packet stands for 2 s, then the engine falls back toward idle.
    held = changes_in(paused + 3 * REV_TICK_MS, paused + SILENCE_MS - SLACK_MS)
    fell = changes_in(paused + SILENCE_MS - SLACK_MS, paused + SILENCE_MS + REV_TICK_MS + 2 * SLACK_MS)
    if held or period_at(paused + SILENCE_MS - SLACK_MS) > top + 1:
        faults.append(f"in the first {SILENCE_MS} ms of the {gap / 1000:.1f} s pause from {paused:.0f} ms the engine "
                      f"left the redline's period: changes at {[ms for ms, _ in held]} ms")
    if not fell:
        faults.append(f"the engine did not fall back {SILENCE_MS} ms into the pause from {paused:.0f} ms "
                      f"(no change by {paused + SILENCE_MS + REV_TICK_MS + 2 * SLACK_MS:.0f} ms)")
    # Falling a few levels a rev step: slower and slower until the game comes back.
    falling = [p for _, p in changes_in(paused + SILENCE_MS - SLACK_MS, resumed)]
    if len(falling) < 5 or falling != sorted(falling) or falling[-1] < falling_ms(60):
        faults.append(f"from the fallback to the game's return at {resumed:.0f} ms the periods went {falling}, "
                      f"not back toward idle")
    idle = throttle_for(packets[-1][1], redline)
    if period_at(end + SILENCE_MS - SLACK_MS) not in (rising_ms(idle), falling_ms(idle)):
        faults.append(f"at the end of the sweep the engine was at {period_at(end + SILENCE_MS - SLACK_MS)} ms, not "
                      f"the idle's {rising_ms(idle)} or {falling_ms(idle)} ms")
    still = changes_in(end + 3 * REV_TICK_MS, end + SILENCE_MS - SLACK_MS)
    kill = [us / 1000 - offset_ms for us in marks(events, "kill")]
    if still or not kill or period_at(kill[0]) != falling_ms(0):
        faults.append(f"after the last packet at {end:.0f} ms the engine changed at {[ms for ms, _ in still]} ms "
                      f"and was at {kill and period_at(kill[0])} ms at Engine Kill, not {falling_ms(0)}")
    # The figure: how old the newest packet was at each traced change while the game sent (the
    # fallbacks after a silence took up no packet).
    ages = []
    for ms, _ in changes_in(first, end + REV_TICK_MS):
        before = [t for t, _ in packets if t <= ms]
        if before and ms - before[-1] < SILENCE_MS:
            ages.append(ms - before[-1])
    # And how long each packet that moved the revs waited for the next traced change (a rev step
    # every 110 ms; a rise of one level is not taken).
    waits = []
    for (t, rpm), (_, previous) in zip(packets, [(None, None)] + packets):
        later = next((ms for ms, _ in changes if ms >= t), None)
        if rpm != previous and later is not None and later - t < SILENCE_MS:
            waits.append(later - t)
    if not ages or not waits or not taken:
        return faults, "no traced change while the game sent"
    waits.sort()
    figure = (f"each packet that moved the revs to the next traced change: median {median(waits):.0f} ms, "
              f"90th percentile {waits[9 * len(waits) // 10]:.0f} ms, max {waits[-1]:.0f} ms over {len(waits)} "
              f"packets; the newest packet's age at each traced change: median {median(ages):.0f} ms, "
              f"max {max(ages):.0f} ms over {len(ages)} changes; first packet to the first change "
              f"{taken[0][0] - first:.0f} ms")
    return faults, figure


def opening(record, path, driver, events, unit_us):
    """The faults every record is judged on first, and its landmarks in units of `unit_us` (None
    when some are missing): the game, Zorbo's start, two Ignitions, Engine Kill, Exit, the game's
    end and the end."""
    faults = check.common_faults(record) + side_faults(record) + drop_faults(record)
    devices = check.read(os.path.join(record, "devices"))
    if f"path: {path}" not in devices or f"driver {driver}" not in devices:
        faults.append(f"--devices does not show the {path} path on {driver}")
    at = {name: [us // unit_us for us in marks(events, name)]
          for name in ("game", "zorbo", "ignition", "kill", "exit", "game-end", "end")}
    if any(len(at[name]) != (2 if name == "ignition" else 1) for name in at):
        return faults + [f"the landmarks are not all there: { {k: len(v) for k, v in at.items()} }"], None
    return faults, at


def report(record, name, lines):
    with open(os.path.join(record, "figures"), "w") as f:
        f.write("\n".join(lines) + "\n")
    for line in lines:
        print(f"    {name}: {line}")


# --- the G29

def g29_offset(evs, tl, game):
    """Each traced start against the first force after its Ignition landmark that is not the
    game's alone."""
    starts = [ms for ms, op, _, _ in tl if op == "start"]
    levels = check_lg4ff.force_levels(evs)
    reached = [next((us for us, x in levels if us >= at and x != game), None) for at in marks(evs, "ignition")]
    return trace_offset(starts, reached)


def g29_waves(evs, tl, offset_ms, until_us, game):
    """The steady stretches with the game's force taken away: Zorbo's wave at the traced
    period's frequency with the traced amplitude, centred on the game's level."""
    faults, checked, timed = [], 0, 0
    levels = [(t, x - game) for t, x in check_lg4ff.force_levels(evs, until=until_us)]
    for begin, end, period, magnitude in check.steady_windows(tl, offset_ms, min(levels[-1][0], until_us)):
        window = [(t, x) for t, x in levels if begin <= t < end]
        if len(window) < 40:
            continue  # the virtual machine stalled through it
        checked += 1
        want = check.level(magnitude) / 256
        mean = sum(x for _, x in window) / len(window)
        if abs(mean) > max(3, want / 8):
            faults.append(f"{begin // 1000}..{end // 1000} ms: the force swung around {game + mean:.1f}, "
                          f"not the game's {game}")
        want_hz = 1000 / period
        hz = check_lg4ff.sine_frequency(check_lg4ff.timely(window), want_hz)
        timed += hz is not None
        if hz is not None and abs(hz - want_hz) > 0.05 * want_hz:
            faults.append(f"{begin // 1000}..{end // 1000} ms: {hz:.2f} Hz, the trace's period {period} ms "
                          f"is {want_hz:.2f} Hz")
        got = check_lg4ff.amplitude(window, period)
        if got is None or abs(got - want) > 1:
            faults.append(f"{begin // 1000}..{end // 1000} ms: amplitude {got and round(got, 1)}, not {want:.1f} "
                          f"(magnitude {magnitude}, period {period} ms)")
    periods = {p for _, _, p, _ in check.steady_windows(tl, offset_ms, until_us)}
    if checked < 3 or timed < 1 or len(periods) < 2:
        faults.append(f"only {checked} steady stretches ({sorted(periods)} ms) to check, "
                      f"{timed} of them timed well enough for the frequency")
    return faults


def judge_g29(record):
    evs = check_lg4ff.events(record)
    faults, at = opening(record, "constant", "logitech", evs, 1)
    if at is None:
        return faults
    game = GAME_LEVEL // 256
    for us, what, f in evs:
        if us > at["game"][0] and what == "out" and f.get("cmd") not in ("force", "stop", "leds"):
            faults.append(f"the wheel got {f.get('cmd')} ({f.get('bytes')}) at {us // 1000} ms: only forces and "
                          f"the rev lights may follow the game's start")
            break
    # The game's force alone until Zorbo plays, after each stop, after Zorbo's exit; then silence.
    alone = check_lg4ff.force_levels(evs, at["game"][0], at["zorbo"][0])
    if not alone or {x for _, x in alone} != {game}:
        faults.append(f"the game's force reached the wheel as {[x for _, x in alone]}, not {game}")
    for name, until in (("Zorbo's start", at["ignition"][0]), ("Engine Kill", at["ignition"][1]),
                        ("Zorbo's exit", at["game-end"][0])):
        held = check_lg4ff.last_force_before(evs, until)
        if held != game:
            faults.append(f"after {name} the wheel held level {held} by {until // 1000} ms, not the game's {game}")
    after_game = check_lg4ff.force_levels(evs, at["game-end"][0], at["end"][0])
    if not after_game or after_game[-1][1] != 0:
        faults.append(f"after the game ended the wheel got {[x for _, x in after_game]}, not silence")
    running = {x for _, x in check_lg4ff.force_levels(evs, at["ignition"][0], at["kill"][0])}
    if len(running) < 10:
        faults.append(f"while the engine ran the wheel got only the levels {sorted(running)}")

    tl = check.traced_timeline(record)
    offset = g29_offset(evs, tl, game)
    if offset is None:
        return faults + ["no traced start reached the wheel"]
    faults += g29_waves(evs, tl, offset, at["exit"][0], game)
    follow, figure = follow_faults(record, tl, check.device_events(record), offset)
    running_s = (at["kill"][0] - at["ignition"][0]) / 1e6
    count = len(check_lg4ff.force_levels(evs, at["ignition"][0], at["kill"][0]))
    report(record, "game-g29", [f"force reports {count / running_s:.0f} a second while the engine ran", figure])
    return faults + follow


# --- the PID base

def block_of(f):
    return f.get("block")


def judge_pid(record):
    events = check.device_events(record)
    faults, at = opening(record, "periodic", "hid-generic", events, 1000)
    if at is None:
        return faults
    reports = [(ms, f) for ms, what, f in events if what in ("out", "set-report") and f.get("name")]
    loads = [(ms, f) for ms, what, f in events if what == "get-report" and f.get("name") == "block-load"
             and f.get("status") == "success"]

    # Nobody touched the device's gain or its own centring spring once the game had started.
    for ms, f in reports:
        if ms >= at["game"][0] and (f["name"] == "device-gain" or block_of(f) == "1"):
            faults.append(f"{f['name']} at {ms} ms: the gain or the base's centring spring was touched")
            break

    # The game's block: created, set and started before Zorbo, left alone until the game ended.
    game_block = next((block_of(f) for ms, f in loads if at["game"][0] <= ms < at["zorbo"][0]), None)
    if game_block is None:
        return faults + ["the game's effect never got a block"]
    mine = [(ms, f) for ms, f in reports if block_of(f) == game_block]
    before = [(f["name"], f.get("type") or f.get("op")) for ms, f in mine if ms < at["zorbo"][0]]
    for want in (("set-effect", "constant"), ("set-constant", None), ("effect-operation", "start")):
        if want not in before:
            faults.append(f"the game's block {game_block} never got {want}: {before}")
    if touched := [(ms, f["name"]) for ms, f in mine if at["zorbo"][0] <= ms < at["game-end"][0]]:
        faults.append(f"the game's block {game_block} was touched while Zorbo ran: {touched[:4]}")
    ended = [(f["name"], f.get("op")) for ms, f in mine if ms >= at["game-end"][0]]
    if ("effect-operation", "stop") not in ended and ("block-free", None) not in ended:
        faults.append(f"the game's block {game_block} was not stopped when the game ended: {ended}")

    # Zorbo's block: its own, following the trace; stopped after each Engine Kill and at Exit.
    zorbo_part = [e for e in events if at["zorbo"][0] <= e[0] < at["game-end"][0]]
    got, field_faults = check_ffs.pid_received(zorbo_part)
    faults += field_faults[:6]
    zorbo_block = next((block_of(f) for ms, f in loads if ms >= at["zorbo"][0]), None)
    if zorbo_block in (None, game_block):
        faults.append(f"Zorbo's effect got block {zorbo_block}, the game's is {game_block}")
    if difference := check.first_difference(check_ffs.collapse_stops(got), check_ffs.pid_expected(record)):
        faults.append(difference)
    updates = [t for t in got if t[0] == "update"]
    if len(updates) < 10 or len({t[1] for t in got if len(t) == 3}) < 5:
        faults.append(f"only {len(updates)} Set Periodic updates, periods {sorted({t[1] for t in got if len(t) == 3})}")
    faults += check_ffs.stops_after(events, "kill", "ignition") + check_ffs.stops_after(events, "exit", "game-end")
    faults += check_ffs.dmesg_faults(record)

    tl = check.traced_timeline(record)
    started = [int(f["us"]) for _, _, f in events
               if f.get("name") == "effect-operation" and f.get("op") == "start" and block_of(f) != game_block]
    reached = [next((us for us in started if us >= mark * 1000), None) for mark in at["ignition"]]
    offset = trace_offset([ms for ms, op, _, _ in tl if op == "start"], reached)
    follow, figure = follow_faults(record, tl, events, offset)
    report(record, "game-pid", [figure])
    return faults + follow


JUDGES = {"game-g29": judge_g29, "game-pid": judge_pid}

if __name__ == "__main__":
    for path in sys.argv[1:]:
        name = os.path.basename(path.rstrip("/"))
        print(f"{name}: {'; '.join(JUDGES[name](path)) or 'no faults'}")
