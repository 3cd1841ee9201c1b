#!/usr/bin/env python3
"""The device lab: Zorbo against the real Linux force-feedback core, in a virtual machine.

    lab.py BUILD_DIR [SCENARIO...]

Boots Debian's kernel once (guest.py), plays the scenarios there against emulated devices
(scenarios, cases/*.sh), judges what each device received against Zorbo's trace (check.py) and
ends with "N passed, N failed". Exit status 0 only when every scenario passed.
"""

import glob
import importlib
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import check  # noqa: E402
import guest  # noqa: E402

# The scenarios on the kernel's own drivers: each check_DRIVER.py next to this file names its
# scenarios and their judges in JUDGES ({name: judge(record) -> faults}); its cases/DRIVER.sh
# plays them in the guest.
DRIVER_JUDGES = {}
for _module in sorted(glob.glob(os.path.join(HERE, "check_*.py"))):
    DRIVER_JUDGES.update(importlib.import_module(os.path.basename(_module)[:-3]).JUDGES)

# In the order they run: the ones with udevd last, as once started it stays.
SCENARIOS = ["wheel", "pad", "memless-pad", "constant-wheel", "replug", "unplugged-exit", "unprivileged",
             "pad-trigger", "wheel-pedal", "rev-lights", "constant-rev-lights", "constant-replug"] + \
            list(DRIVER_JUDGES) + ["replug-udev"]


def lost_reference(build, work):
    """The status line the headless host draws while the wheel's connection is lost."""
    picture = os.path.join(work, "headless-lost.png")
    if os.path.exists(picture) and os.path.getmtime(picture) >= os.path.getmtime(os.path.join(build, "app/zorbo")):
        return picture
    with tempfile.NamedTemporaryFile("w", suffix=".zs", delete=False) as script:
        script.write('device joystick "Zorbo Lab Periodic Wheel"\nstart\nclick ignition\nwait 100\n'
                     f'fault state-lost\nwait 200\nsnapshot {picture}\n')
    subprocess.run([os.path.join(build, "tools/zorbo-script/zorbo-script"), script.name], cwd=SOURCE,
                   capture_output=True, check=False)
    os.unlink(script.name)
    return picture


def judge(name, record, build, work):
    if name == "wheel":
        return check.check_periodic(record)
    if name in ("pad", "memless-pad"):
        return check.check_rumble(record)
    if name == "constant-wheel":
        return check.check_constant_wheel(record)
    if name in ("replug", "replug-udev"):
        return check.check_replug(record, lost_reference(build, work))
    if name == "unplugged-exit":
        return check.check_unplugged_exit(record)
    if name == "unprivileged":
        return check.check_unprivileged(record)
    if name == "pad-trigger":
        return check.check_same_revs(record, ["    right trigger: axis 5\n", "    throttle: the right trigger\n"])
    if name == "wheel-pedal":
        return check.check_same_revs(record, [" 3=32767\n", "    throttle: axis 3 reversed\n"])
    if name == "rev-lights":
        return check.check_rev_lights(record) + check.check_rev_lights_read_only(record)
    if name == "constant-rev-lights":
        return check.check_rev_lights(record)
    if name == "constant-replug":
        return check.check_constant_replug(record)
    if name in DRIVER_JUDGES:
        return DRIVER_JUDGES[name](record)
    return [f"no check for {name}"]


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or SCENARIOS
    unknown = [n for n in names if n not in SCENARIOS]
    if unknown:
        print(f"devicelab: no scenario {', '.join(unknown)} ({', '.join(SCENARIOS)})", file=sys.stderr)
        return 2
    for program in (os.path.join(build, "app/zorbo"), os.path.join(build, "tests/devicelab/ffdev"),
                    os.path.join(build, "tests/devicelab/standin-game"),
                    os.path.join(build, "tools/telemetry-replay/telemetry-replay")):
        if not os.access(program, os.X_OK):
            print(f"devicelab: {program} is not built", file=sys.stderr)
            return 2
    work = os.path.join(build, "devicelab")
    out = os.path.join(work, "out")
    started = time.monotonic()
    try:
        vm = guest.Guest(work)
    except guest.LabError as e:
        print(f"devicelab: {e}", file=sys.stderr)
        return 1
    print(f"devicelab: kernel {os.path.basename(vm.kernel)}, {'KVM' if vm.kvm else 'TCG'}", flush=True)
    status, console, seconds = vm.run(os.path.join(HERE, "scenarios"), [out, build, SOURCE] + names, out,
                                      timeout=120 + 150 * len(names), keep=[SOURCE, build])
    with open(os.path.join(work, "console.log"), "w") as f:
        f.write(console)
    boot = re.search(r"lab: command at ([\d.]+) s", console)
    print(f"devicelab: guest ran {seconds:.0f} s, boot to command {boot.group(1) if boot else '?'} s "
          f"(console: {os.path.join(work, 'console.log')})")
    if status != 0:
        print(console[-3000:])
    passed = failed = 0
    for name in names:
        record = os.path.join(out, name)
        ms = check.read(os.path.join(record, "ms")).strip()
        faults = judge(name, record, build, work) if ms else ["did not run in the guest"]
        took = f" ({int(ms) / 1000:.0f} s)" if ms else ""
        if faults:
            failed += 1
            print(f"FAIL {name}{took}: records in {record}")
            for fault in faults:
                print(f"    {fault}")
        else:
            passed += 1
            print(f"ok   {name}{took}")
        if name == "constant-wheel" and ms:
            print(f"    {check.constant_figures(record)}")
    print(f"devicelab: {time.monotonic() - started:.0f} s in all")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and status == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
