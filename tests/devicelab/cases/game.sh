# A racing game's own force feedback and Zorbo's engine on one wheel: a stand-in game
# (standin-game) holds a constant force on the G29 (lg4ff over ff-memless) or the PID base
# (hid-pidff) while Zorbo, its throttle the game's telemetry (--telemetry codemasters), plays the
# engine beside it. Judged by check_game.py. Landmarks go into the device's log as marks (the
# wheel's helpers are in lg4ff.sh, the base's in ffs.sh); telemetry-replay's --log times each
# packet on CLOCK_MONOTONIC, which the device's log line "clock monotonic_ns=" ties to its own.

game_port=20777

# Each side's way of writing a landmark into its device's log.
game_mark() { if [ "$game_device" = g29 ]; then mark "$1"; else control mark "$1"; fi; }

game_play() {     # RECORDING LOG: the recording sent to Zorbo's port, each packet logged
    "$build/tools/telemetry-replay/telemetry-replay" play "$1" "$game_port" --log "$2" >>"$dir/replay.out" \
        2>>"$dir/replay.err"
}

# The game holds its force; Zorbo starts beside it, Ignition, the standard sweep, Engine Kill,
# Ignition again with a short replay (good packets and bad ones), Exit; the game holds a moment
# more and ends.
game_beside_zorbo() {   # TITLE: Zorbo's window title
    local replay=$build/tools/telemetry-replay/telemetry-replay
    "$replay" record codemasters "$source/tests/telemetry/sweep.txt" "$dir/sweep.rec" 2>>"$dir/notes"
    "$replay" record codemasters "$source/tests/telemetry/bad.txt" "$dir/bad.rec" 2>>"$dir/notes"
    ( cd "$source" && "$zorbo" --devices >"$dir/devices" 2>"$dir/devices.err" )

    game_mark game
    "$build/tests/devicelab/standin-game" "$game_name" >"$dir/game.out" 2>"$dir/game.err" &
    game=$!
    for _ in $(seq 100); do grep -q holding "$dir/game.out" 2>/dev/null && break; sleep 0.05; done
    grep -q holding "$dir/game.out" || { echo "the game does not hold: $(cat "$dir/game.err")" >>"$dir/notes"; return 1; }
    sleep 1

    game_mark zorbo
    rm -f "$dir/exit"
    ( cd "$source" && env TVX_TRACE="$dir/trace" "$zorbo" --telemetry "codemasters:$game_port" \
        >"$dir/stdout" 2>"$dir/stderr"; echo $? >"$dir/exit" ) &
    main=$(window "$1") || return 1
    sleep 1
    game_mark ignition
    click $ignition
    sleep 1
    screenshot waiting
    game_mark replay
    game_play "$dir/sweep.rec" "$dir/replay.log" &
    local player=$!
    sleep 4
    screenshot revving
    wait "$player"
    sleep 3.5
    game_mark kill
    click $kill
    sleep 1.5
    game_mark ignition
    click $ignition
    sleep 0.5
    game_mark replay
    game_play "$dir/bad.rec" "$dir/replay-bad.log"
    sleep 1.5
    game_mark exit
    click $exit_button
    wait_exit
    sleep 1.5
    game_mark game-end
    sleep 0.3   # the landmark reaches the log through the device's FIFO: before the game's stop
    kill -TERM "$game"
    wait "$game"
    echo $? >"$dir/game.exit"
    game=
    sleep 0.5
    game_mark end
}

case_game_g29() {
    game_device=g29 game_name=G29 game=
    wheel g29 || return
    game_beside_zorbo "Zorbo - .*G29.*"
    [ -n "$game" ] && kill -TERM "$game"
    end_wheel
}

case_game_pid() {
    game_device=pid game_name="Zorbo Lab PID Wheel" game=
    ffs_device piddev "$game_name"
    kill -0 "$ffdev_pid" 2>/dev/null || { ffs_end; return; }
    game_beside_zorbo "Zorbo - .*PID Wheel.*"
    [ -n "$game" ] && kill -TERM "$game"
    ffs_end
}
