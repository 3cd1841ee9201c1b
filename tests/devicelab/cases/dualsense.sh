# The DualSense (054c:0ce6) on the kernel's hid-playstation, made through /dev/uhid by
# dualsensedev, on USB and on Bluetooth. Sourced by `scenarios`.
#
# Which driver Zorbo's rumble reaches depends on SDL: its own DualSense driver reads the pad
# through hidraw when it can and writes its own output reports. Over uhid it cannot see a USB
# pad (hidapi wants a USB parent device), so on USB the rumble goes through the kernel's force
# feedback; on Bluetooth SDL takes the pad, and a second run with SDL's driver turned off
# (SDL_JOYSTICK_HIDAPI_PS5=0) plays the kernel's path there too.

dualsensedev=$build/tests/devicelab/dualsensedev

dualsense_probed() {  # LOG N: waits for the driver's Nth probe to end (its last report sets the player LEDs)
    for _ in $(seq 200); do
        [ "$(grep -c "player_valid=1" "$1" 2>/dev/null)" -ge "$2" ] &&
            grep -qx ".*DualSense Wireless Controller" /sys/class/input/event*/device/name 2>/dev/null && return 0
        sleep 0.05
    done
    echo "the driver did not take the pad ($1, probe $2)" >>"$dir/notes"
}

# `play` plugs its device through `device`; here that is the emulated pad, redefined in a
# subshell so that the other cases keep ffdev.
dualsense_play() {    # BUS PRODUCT ENV...
    (
        device() {
            "$dualsensedev" "$1" "$dir/device.log" "$ctl" 2>>"$dir/dualsensedev.err" &
            ffdev_pid=$!
            dualsense_probed "$dir/device.log" 1
            sleep 0.3
        }
        play "$@"
    )
}

# USB: the kernel's force feedback. Afterwards the pad is unplugged and plugged back with Zorbo
# gone: the driver must take it again (its feature reports read, its LEDs set).
case_dualsense_usb() {
    dualsense_play usb "Sony Interactive Entertainment DualSense Wireless Controller"
    "$dualsensedev" usb "$dir/replug.log" "$ctl" 2>>"$dir/dualsensedev.err" &
    ffdev_pid=$!
    dualsense_probed "$dir/replug.log" 1
    control unplug
    sleep 0.5
    control plug
    dualsense_probed "$dir/replug.log" 2
    end_device
    dmesg >"$dir/dmesg"
}

# Bluetooth: as SDL takes it (its own driver, through hidraw), then through the kernel's.
case_dualsense_bt() {
    dualsense_play bt "PS5 Controller"
    local top=$dir
    dir=$top/kernel
    mkdir -p "$dir"
    dualsense_play bt "DualSense Wireless Controller" SDL_JOYSTICK_HIDAPI_PS5=0
    dir=$top
    dmesg >"$dir/dmesg"
}
