# A USB HID PID wheel base (piddev: usbhid and hid-pidff) and a wired Xbox 360 pad (xboxdev:
# xpad), both real USB devices on the guest's dummy controller made with FunctionFS, logging
# every report their driver sends. Judged by check_ffs.py. "mark label=..." lines in the
# device's log say where the scenario's parts begin, on the device's clock.

ffs_device() {    # PROGRAM NAME: plugs the device and waits until its driver has made its event node
    "$build/tests/devicelab/$1" "$dir/device.log" "$ctl" 2>>"$dir/device.err" &
    ffdev_pid=$!
    for _ in $(seq 300); do
        grep -q plugged "$dir/device.log" 2>/dev/null && grep -qs "$2" /sys/class/input/event*/device/name && break
        sleep 0.05
    done
    grep -qs "$2" /sys/class/input/event*/device/name || echo "no event node named \"$2\"" >>"$dir/notes"
    sleep 0.5
}
ffs_end() {        # a device that died has no reader on its FIFO: a write would wait for ever
    sleep 0.3
    if kill -0 "$ffdev_pid" 2>/dev/null; then end_device; fi
    dmesg >"$dir/dmesg"
}

# Zorbo's name for the device, as --devices shows it.
ffs_product() { sed -n 's/^  joystick:0  "\(.*\)"  .*/\1/p' "$dir/devices" | head -n1; }

# The play of the `wheel` and `pad` scenarios: Ignition, the Y axis pushed forward in steps, the
# engine size moved, the axis released, Engine Kill, Ignition again, Exit.
ffs_play() {      # PROGRAM NAME ENV...
    ffs_device "$1" "$2"
    shift 2
    kill -0 "$ffdev_pid" 2>/dev/null || { ffs_end; return; }
    ( cd "$source" && env "$@" "$zorbo" --devices >"$dir/devices" 2>"$dir/devices.err" )
    control mark zorbo
    zorbo "$@"
    main=$(window "Zorbo - $(ffs_product)") || { ffs_end; return; }
    sleep 1
    control mark ignition
    click $ignition
    sleep 1
    throttle $ramp
    sleep 1
    click $slider_right
    sleep 1
    throttle 0
    sleep 1.5
    control mark kill
    click $kill
    sleep 1
    control mark ignition
    click $ignition
    sleep 1
    control mark exit
    click $exit_button
    wait_exit
    ffs_end
}

case_pid_wheel() { ffs_play piddev "Zorbo Lab PID Wheel"; }
# The fastest stream Zorbo sends, the constant force, on a base with no memless layer to thin it:
# usbhid's output queue must hold it.
case_pid_wheel_constant() { ffs_play piddev "Zorbo Lab PID Wheel" TVX_FEEDBACK=constant; }
case_xbox360() { ffs_play xboxdev "X-Box 360 pad"; }
