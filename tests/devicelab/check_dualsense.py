"""Judges the DualSense scenarios (cases/dualsense.sh): the motor bytes of the pad's output
reports against the rumble docs/rumble.md gives for the traced states, in order, silent after
Engine Kill and at the end; over Bluetooth every report's CRC32.

    check_dualsense.py RECORD...   prints the figures of played records: output reports a
                                   second while the engine runs, and the time from each throttle
                                   move to the first report with new motor levels
"""

import os
import re
import sys

import check

USB_NAME = "Sony Interactive Entertainment DualSense Wireless Controller"


def outputs(log):
    """(ms, fields) of every output report the pad got."""
    found = []
    for line in check.read(log).splitlines():
        parts = line.split(" ", 2)
        if len(parts) >= 2 and parts[0].isdigit() and parts[1] == "output":
            found.append((int(parts[0]), check.fields(line)))
    return found


def motors(f):
    """What a report did to the motors: (strong, weak), (0, 0) when it gave them back to the
    audio haptics, None when it left them alone."""
    if f.get("motors") == "set":
        return int(f["strong"]), int(f["weak"])
    if f.get("motors") == "haptics":
        return 0, 0
    return None


def levels_changes(sequence):
    """The sequence without repeats and without the stillness before the first rumble."""
    out = []
    for now in sequence:
        if not out and now == (0, 0):
            continue
        if not out or out[-1] != now:
            out.append(now)
    return out


def expected_bytes(record):
    """docs/rumble.md's levels for the traced states, as the pad gets them: / 256."""
    return levels_changes([(strong // 256, weak // 256) for strong, weak in check.expected_rumble(record)])


def play_faults(record, shown):
    """One play of `scenarios`: --devices shows `shown`, the motors follow the trace."""
    faults = check.common_faults(record)
    devices = check.read(os.path.join(record, "devices"))
    for line in shown:
        if line not in devices:
            faults.append(f"--devices does not show {line!r}")
    got = levels_changes([m for _, f in outputs(os.path.join(record, "device.log")) if (m := motors(f))])
    if difference := check.first_difference(got, expected_bytes(record)):
        faults.append(difference)
    if not got or got[-1] != (0, 0):
        faults.append(f"the motors were left at {got[-1] if got else None}")
    if len(got) < 8:
        faults.append(f"only {len(got)} motor levels reached the pad")
    faults += log_faults(os.path.join(record, "device.log"))
    return faults


def log_faults(log):
    """What the pad itself found wrong: a bad CRC, an odd report. A report of zeros without a
    CRC is SDL waking a quiet Bluetooth link, which the pad ignores: not a fault."""
    faults = []
    for line in check.read(log).splitlines():
        if " fault " in line and "empty=1" not in line:
            faults.append(f"the pad: {line}")
    for ms, f in outputs(log):
        if f.get("id") == "0x31" and f.get("crc") == "bad":
            faults.append(f"a Bluetooth report at {ms} ms has a bad CRC")
    return faults[:5]


def probes(log):
    """[(feature ids read, whether the player LEDs were set)] for each time the pad was plugged."""
    found = []
    for line in check.read(log).splitlines():
        what = line.split(" ")[1] if " " in line else ""
        if what == "plugged":
            found.append(([], False))
        elif found and what == "feature":
            found[-1][0].append(check.fields(line)["id"])
        elif found and what == "output" and "player_valid=1" in line:
            found[-1] = (found[-1][0], True)
    return found


def driver_faults(record):
    dmesg = check.read(os.path.join(record, "dmesg"))
    faults = [f"dmesg: {line.strip()}" for line in dmesg.splitlines()
              if re.search(r"playstation .*(fail|Fail|CRC|Invalid|Unhandled)", line)]
    return faults[:5]


def judge_usb(record):
    faults = play_faults(record, [f'"{USB_NAME}"  gamepad  /dev/input/event', "driver playstation",
                                  "path: rumble (its driver (playstation)"])
    # Plugged, unplugged and plugged back: the driver took the pad both times.
    taken = probes(os.path.join(record, "replug.log"))
    if [ids for ids, _ in taken] != [["0x09", "0x20", "0x05"]] * 2 or not all(leds for _, leds in taken):
        faults.append(f"plugged back, the driver did not take the pad again: {taken}")
    return faults + driver_faults(record)


def judge_bt(record):
    # SDL's own driver, through hidraw: the rumble path with no kernel driver in between.
    faults = play_faults(record, ['"PS5 Controller"  gamepad  /dev/hidraw', "path: rumble"])
    kernel = os.path.join(record, "kernel")
    faults += [f"kernel: {fault}" for fault in
               play_faults(kernel, ['"DualSense Wireless Controller"  gamepad  /dev/input/event',
                                    "driver playstation", "path: rumble (its driver (playstation)"])]
    for log in (os.path.join(record, "device.log"), os.path.join(kernel, "device.log")):
        sealed = [f for _, f in outputs(log) if f.get("id") == "0x31" and f.get("crc") == "ok"]
        if len(sealed) < 8:
            faults.append(f"only {len(sealed)} Bluetooth reports with a good CRC in {log}")
    return faults + driver_faults(record)


JUDGES = {"dualsense-usb": judge_usb, "dualsense-bt": judge_bt}


def figures(record):
    """Output reports a second from Ignition to Engine Kill (on average and in the busiest
    second), input reports a second, and ms from each throttle move to the first report with new
    motor levels ("-" where the engine took up no new level before the next move)."""
    log = os.path.join(record, "device.log")
    reports = outputs(log)
    lines = check.read(log).splitlines()
    moves = [int(line.split()[0]) for line in lines if " axis " in line]
    running = [ms for ms, f in reports if (m := motors(f)) and m != (0, 0)]
    text = []
    if running:
        start = running[0]
        end = next((ms for ms, f in reports if ms > start and motors(f) == (0, 0)), running[-1])
        times = [ms for ms, _ in reports if start <= ms <= end]
        busiest = max(sum(1 for t in times if s <= t < s + 1000) for s in times)
        text.append(f"{len(times)} output reports in {(end - start) / 1000:.1f} s of engine: "
                    f"{len(times) * 1000 / max(end - start, 1):.1f} a second, {busiest} in the busiest second")
    plugged = [int(line.split()[0]) for line in lines if " plugged " in line]
    gone = [(int(line.split()[0]), int(check.fields(line).get("inputs", 0))) for line in lines if " unplugged " in line]
    if plugged and gone:
        text.append(f"input reports {gone[0][1] * 1000 / max(gone[0][0] - plugged[0], 1):.0f} a second")
    latencies = []
    for move, following in zip(moves, moves[1:] + [moves[-1] + 2000] if moves else []):
        before, found = None, "-"
        for ms, f in reports:
            m = motors(f)
            if m is None:
                continue
            if ms <= move:
                before = m
            elif ms < following and m != before:
                found = str(ms - move)
                break
        latencies.append(found)
    if latencies:
        text.append("throttle move to new motor levels: " + ", ".join(latencies) + " ms")
    return "; ".join(text)


if __name__ == "__main__":
    for folder in sys.argv[1:]:
        print(f"{folder}: {figures(folder)}")
