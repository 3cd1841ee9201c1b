# The G29 and G27 on the kernel's own hid-logitech driver (lg4ff): emulated USB wheels
# (g29dev), Zorbo on their constant force through ff-memless, every report the driver sends
# logged by the wheel. Judged by check_lg4ff.py. Landmarks go into the wheel's log as
# "mark text=..." lines, on the wheel's clock.

g29dev=$build/tests/devicelab/g29dev
# The gas pedal (ABS_Y, SDL's axis 1 and Zorbo's throttle): 255 released, 0 to the floor. SDL
# makes it -32768..32767 and Zorbo takes the forward half of a stick for the throttle, so the
# pedal's first half (255..128) is no throttle and 127..0 is its travel.
released=255 floor=0
pedal_ramp="112 96 80 64 48 32 16 0"

wheel() {         # g29|g27: plugs the wheel and waits until lg4ff has made its input device
    "$g29dev" "$1" "$dir/device.log" "$ctl" 2>>"$dir/g29dev.err" &
    ffdev_pid=$!
    for _ in $(seq 200); do
        grep -q plugged "$dir/device.log" 2>/dev/null && grep -qs "Logitech G2" /sys/class/input/*/device/name && break
        kill -0 "$ffdev_pid" 2>/dev/null || { echo "g29dev ended: $(cat "$dir/g29dev.err")" >>"$dir/notes"; return 1; }
        sleep 0.05
    done
    sleep 0.5
}
# A FIFO with no reader would hold the scenario up for good: only while the wheel runs.
say() { kill -0 "$ffdev_pid" 2>/dev/null && echo "$*" >"$ctl"; }
mark() { say mark "$*"; }
pedal() { say axis 1 "$1"; }
end_wheel() { sleep 0.3; say quit; wait "$ffdev_pid" 2>/dev/null; dmesg >"$dir/dmesg"; }
lg_window() { window "Zorbo - .*$1.*"; }

lg_play() {       # G29|G27: --devices, then Zorbo on the wheel; its window in $main
    ( cd "$source" && "$zorbo" --devices >"$dir/devices" 2>"$dir/devices.err" )
    mark zorbo
    zorbo
    main=$(lg_window "$1")
}

# The pedal floored, Exit while the engine runs, the wheel unplugged for good.
floor_and_exit() {
    pedal $floor
    sleep 1.5
    mark exit
    click $exit_button
    wait_exit
    pedal $released
    end_wheel
}

# Engine Kill with the throttle released, then Ignition again with it where it was.
kill_engine() { mark kill; click $kill; sleep 1; }
ignite() { mark ignition; click $ignition; sleep 0.5; }

case_g29() {
    wheel g29 || return
    lg_play G29 || { end_wheel; return; }
    sleep 1
    local round part
    # Part way in every other round, held long enough for the engine to settle there. Engine
    # Kill comes with the pedal down in odd rounds (the rev lights go out first) and at idle in
    # even ones (no light to write: the stop follows the last level at once).
    for round in 1 2 3 4 5 6 7 8; do
        ignite
        case $round in
            2) part=80 ;; 4) part=48 ;; 6) part=100 ;; 8) part=24 ;; *) part= ;;
        esac
        if [ -n "$part" ]; then pedal $part; sleep 2; fi
        pedal $floor
        sleep 1.5
        if [ $((round % 2)) = 1 ]; then
            kill_engine
            pedal $released
        else
            pedal $released
            sleep 2.5
            kill_engine
        fi
    done
    ignite
    floor_and_exit
}

# SIGTERM while the engine runs; then a second Zorbo with the wheel unplugged for 3 s and
# plugged back, and Exit.
case_g29_signals() {
    wheel g29 || return
    mark zorbo
    zorbo
    main=$(lg_window G29) || { end_wheel; return; }
    sleep 1
    ignite
    pedal 96
    sleep 1.5
    mark term
    kill -TERM "$(xdotool getwindowpid "$main")"
    wait_exit
    for f in trace stdout stderr exit; do mv "$dir/$f" "$dir/$f-term"; done
    pedal $released
    sleep 0.5
    mark zorbo
    zorbo
    main=$(lg_window G29) || { end_wheel; return; }
    sleep 1
    ignite
    pedal 64
    sleep 1.5
    say unplug
    sleep 3
    say plug
    sleep 3
    floor_and_exit
}

# The wheel's own rev lights (lg4ff's LED class devices): the gauge through Ignition, the
# throttle up and down, Engine Kill, Ignition again and SIGTERM; a landmark at each step.
case_g29_rev_lights() {
    wheel g29 || return
    ls -d /sys/class/leds/*::RPM* >"$dir/leds" 2>&1
    mark zorbo
    zorbo
    main=$(lg_window G29) || { end_wheel; return; }
    sleep 1
    mark start
    ignite
    local value
    for value in $pedal_ramp; do pedal "$value"; sleep 0.4; done
    sleep 1.5
    mark full
    pedal $released
    sleep 3
    mark idle
    pedal $floor
    sleep 1.5
    mark full-again
    kill_engine
    mark killed
    ignite
    sleep 1
    mark ignition-again
    kill -TERM "$(xdotool getwindowpid "$main")"
    wait_exit
    mark exit
    pedal $released
    end_wheel
}

# One play on the G27: Ignition, the throttle through the ramp, Engine Kill, Ignition, Exit.
case_g27() {
    wheel g27 || return
    lg_play G27 || { end_wheel; return; }
    sleep 1
    ignite
    local value
    for value in $pedal_ramp; do pedal "$value"; sleep 0.6; done
    sleep 2
    pedal $released
    sleep 1.5
    kill_engine
    ignite
    sleep 1
    mark exit
    click $exit_button
    wait_exit
    end_wheel
}

# Zorbo killed outright while the engine runs, 20 times, 1 to 3 s after Ignition: its closed
# descriptor erases the effect on the same path as a stop. Each round is marked, and "after-N"
# once it has settled. Zorbo's start takes most of each round.
case_g29_killed() {
    wheel g29 || return
    local round
    for round in $(seq 20); do
        mark "round-$round"
        zorbo
        main=$(lg_window G29) || break
        ignite
        pedal $floor
        sleep "$(awk -v s="$RANDOM" 'BEGIN { srand(s); printf "%.2f", 0.5 + 2 * rand() }')"
        mark "killed-$round"
        kill -KILL "$(xdotool getwindowpid "$main")"
        wait_exit
        pedal $released
        sleep 0.2
        mark "after-$round"
        mv "$dir/trace" "$dir/trace-$round"
    done
    end_wheel
}
