#!/usr/bin/env bash
# End-to-end: the real zorbo binary on a real X server (Xvfb), driven with xdotool, seen through
# screenshots, the library's trace and the sound written by SDL's disk audio driver.
#   e2e.sh ZORBO ZORBO_SCRIPT SOURCE_DIR OUT_DIR CASE
#   CASE: mouse | startup-failures | about | signal | window-manager | killed | descriptors | odd-screens |
#         server-resets | no-display | options | installed | hostile-files | hostile-text | quiet | package |
#         hidpi | presenting | resource-limits (needs FAILING_X_READ_LIBRARY, the failing-x-read library) |
#         desktop (needs STARTUP_MESSAGES, the startup-messages listener) |
#         telemetry (needs TELEMETRY_REPLAY, the telemetry-replay tool)
set -euo pipefail
zorbo=$1 zorbo_script=$2 source=$3 out=$4 case=$5
mkdir -p "$out"
work=$(mktemp -d)
# A failing case may leave zorbo running under a background subshell: it goes too. Only this
# shell cleans up: a background job killed before it has started its program is still a copy of
# this shell, and bash runs the exit trap there too.
cleanup() {
    [ "$BASHPID" = $$ ] || return 0
    for job in $(jobs -p); do pkill -P "$job" 2>/dev/null || true; done
    kill $(jobs -p) 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case]: $*" >&2
    if [ -s "$work/stderr" ]; then
        echo "zorbo's standard error:" >&2
        tail -n 20 "$work/stderr" >&2
    fi
    if [ -s "$work/trace" ]; then
        echo "the trace ends:" >&2
        tail -n 5 "$work/trace" >&2
    fi
    exit 1
}

# Every wait is on the thing waited for.
. "$source/scripts/lib/await.sh"

# Each case's X servers are its own (scripts/lib/xvfb.sh): cases run side by side never share one.
. "$source/scripts/lib/xvfb.sh"
start_server() {   # XVFB-OPTIONS...: a server of its own becomes DISPLAY
    xvfb_start "$@" || fail "Xvfb $* did not start"
}
start_server -screen 0 1024x768x24
# A window manager on DISPLAY, once it manages windows: openbox runs its --startup command as it
# enters its loop. (Its properties on the root window come earlier, and a window mapped between
# them and the loop may stay unmapped.)
start_window_manager() {
    local ready=$work/window-manager${DISPLAY#:}
    openbox --startup "touch $ready" >/dev/null 2>&1 &
    await 30 "the window manager did not start" test -e "$ready"
}
closed() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }              # WINDOW: not shown
framed() { xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -q ' = '; }   # WINDOW: the window manager framed it

# The dialog's client area: 268 × 165 dialog units of 7 × 13 pixels per 4 × 8 units.
ignition_x=234 ignition_y=243

start_zorbo() {   # env assignments...; runs zorbo in the background from the source tree
    rm -f "$work/exit"
    ( cd "$source" && { code=0; env "$@" "$zorbo" >"$work/stdout" 2>"$work/stderr" || code=$?; echo $code >"$work/exit"; } ) &
}
window() {        # NAME: waits for a window of that exact name and prints its id
    local id=""
    shown() {
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
        [ -n "$id" ] || { [ ! -s "$work/exit" ] || fail "zorbo ended with code $(cat "$work/exit") before \"$1\" was shown"; false; }
    }
    await 30 "no window named \"$1\"" shown "$1"
    echo "$id"
}
# Keys reach the focused window, and zorbo reads its X events in order: what a key does comes
# after whatever the events before it did.
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }
key() { focus "$1"; xdotool key "$2"; }
exited() {        # waits for zorbo to end and prints its exit code
    await 60 "zorbo did not end" test -s "$work/exit"
    cat "$work/exit"
}
periods() { { grep -o 'change effect="Engine" period=[0-9]*' "$work/trace" || true; } | sed 's/.*=//' | tr '\n' ' '; }
traced() { grep -q -- "$1" "$work/trace" 2>/dev/null; }   # PATTERN: a line of the trace matches
engine_started() { await 30 "the engine did not start" traced 'start effect="Engine"'; }
revved_to() { [[ " $(periods)" == *" $1 " ]]; }           # PERIOD: the last period traced
reached() { [[ " $(periods)" == *" $1 "* ]]; }           # PERIOD: traced at some time
periods_past() { [ "$(periods | wc -w)" -gt "$1" ]; }    # N: more periods traced than N
shows() { [ "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l)" = "$2" ]; }   # PID N: its visible windows
# A box on screen must be, pixel for pixel, what the scenario runner draws for the same start-up
# on the headless host: same caption, text, icon and button.
same_as_headless() {   # WINDOW NAME SCRIPT-SETUP-LINES...
    local window=$1 name=$2; shift 2
    import -window "$window" "$out/e2e-$name.png"
    printf '%s\n' "$@" start "snapshot $out/headless-$name.png" "key Return" "key Escape" >"$work/$name.zs"
    "$zorbo_script" "$work/$name.zs" >/dev/null 2>&1 || fail "zorbo-script could not draw $name"
    local differ
    differ=$(compare -metric AE "$out/e2e-$name.png" "$out/headless-$name.png" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "the $name box on screen differs from the headless one in $differ pixels"
}
# Answers the start-up box, ends the main dialog with Esc and expects exit code 0.
answer_and_quit() {   # BOX MAIN-TITLE
    local main
    key "$1" Return
    main=$(window "$2")
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") after the \"$2\" dialog"
    rm -f "$work/exit"
}
# The trace's last lines are the teardown: destroy, close, release.
expect_teardown_traced() {
    tail -n 3 "$work/trace" | sed 's/^[0-9]* //' | tr '\n' '|' | grep -qx 'destroy effect="Engine"|close|release|' \
        || fail "the trace ends $(tail -n 3 "$work/trace" | tr '\n' '|')"
}
open_about() {        # MAIN: Alt+Space opens the system menu; its last item is the About entry
    local pid
    pid=$(xdotool getwindowpid "$1")
    key "$1" alt+space
    await 30 "Alt+Space opened no menu" shows "$pid" 2
    xdotool key Up Return
    window "About zorbo"
}
# Started from DIR with no TVX_PROJECT_PATH, ZORBO finds zorbo.tvp: its main dialog opens with no
# "Missing Resource" box, and Esc ends it with code 0.
finds_project_from() {   # DIR ZORBO
    rm -f "$work/exit" "$work/trace"
    ( cd "$1" && env -u TVX_PROJECT_PATH TVX_DEVICE=sim:mouse TVX_TRACE="$work/trace" "$2" >"$work/stdout" 2>"$work/stderr"; echo $? >"$work/exit" ) &
    local main
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    # The project is read before the dialog is shown.
    traced '^[0-9]* open file="zorbo.tvp" ok=1$' && ! xdotool search --name '^Missing Resource$' >/dev/null \
        || fail "$2 started in $1 did not find zorbo.tvp"
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "$2 started in $1 exited with $(cat "$work/exit")"
    rm -f "$work/exit"
}
# Pictures of WINDOW until two in a row are the same, the last kept as PICTURE: what it shows once
# it has stopped changing.
settled() {   # WINDOW PICTURE
    import -window "$1" "$2"
    again() { cp "$2" "$work/previous.png" && import -window "$1" "$2" && [ "$(compare -metric AE "$work/previous.png" "$2" null: 2>&1)" = 0 ]; }
    await 30 "the window kept changing" again "$1" "$2"
}
pixel() { convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:; }
# A picture of WINDOW kept as PICTURE shows the gauge lit: bright green at its left.
lit() { import -window "$1" "$2" && [ "$(pixel "$2" 90 150)" = "0,255,0" ]; }   # WINDOW PICTURE

case $case in
mouse)
    start_zorbo TVX_TRACE="$work/trace" TVX_DEVICE=auto SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/sound.raw"
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    # Full throttle before the engine starts (Alt+I presses Ignition), so that every tick from the
    # first one reads the top row: a click followed by a move reached the window a tick apart on a
    # loaded machine, and the first steps then rose towards the button's height.
    xdotool mousemove 512 0
    key "$main" alt+i
    await 30 "the engine did not reach the redline's 3 ms" revved_to 3
    rising=$(periods)
    [ "$rising" = "31 24 18 13 9 5 3 " ] || fail "rising periods were \"$rising\""
    # The sound plays the current period, 3 ms: 333 Hz, in the second of sound written from a
    # moment after the redline was traced (48000 16-bit samples a second).
    from=$(awk -v bytes="$(stat -c %s "$work/sound.raw")" 'BEGIN { print bytes / 96000 + 0.1 }')
    to=$(awk -v from="$from" 'BEGIN { print from + 1 }')
    written() { awk -v bytes="$(stat -c %s "$work/sound.raw")" -v to="$to" 'BEGIN { exit !(bytes / 96000 >= to) }'; }
    # The gauge follows on a timer of its own: lit up to 140 degrees, bright green at its left,
    # bright red past the redline.
    await 30 "the gauge's green range is not lit" lit "$main" "$out/e2e-mouse-revving.png"
    await 30 "no second of sound was written" written
    found=$("$source/tools/analyse-sound" "$work/sound.raw" --from "$from" --to "$to" | sed 's/fundamental=\([0-9.]*\).*/\1/')
    awk -v f="$found" 'BEGIN { exit !(f > 333.33 * 0.98 && f < 333.33 * 1.02) }' || fail "the sound's fundamental is $found Hz, not 333 Hz"
    xdotool mousemove 512 767
    await 30 "the periods did not fall again" periods_past 7
    falling=$(periods)
    [[ "$falling" == "$rising"5\ * ]] || fail "the periods did not fall again: $falling"
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit")"
    expect_teardown_traced
    ;;
startup-failures)
    start_zorbo TVX_DEVICE=none
    box=$(window "Device Error")
    same_as_headless "$box" device-error "device none"
    answer_and_quit "$box" Zorbo

    start_zorbo TVX_PROJECT_PATH=/nonexistent
    box=$(window "Missing Resource")
    same_as_headless "$box" missing-resource "device mouse" "project missing"
    answer_and_quit "$box" "Zorbo - Tavrin Palpira Mouse"

    start_zorbo TVX_DEVICE=sim:kind=4
    box=$(window "Unknown Device")
    same_as_headless "$box" unknown-device "device kind 4"
    answer_and_quit "$box" Zorbo
    ;;
about)
    start_zorbo TVX_TRACE="$work/trace" TVX_DEVICE=sim:mouse
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    # Idle at the bottom of the screen; the throttle goes up only once the About box is open.
    xdotool mousemove --window "$main" $ignition_x $ignition_y click 1 mousemove 512 767
    engine_started
    about=$(open_about "$main")
    before=$(periods)
    xdotool mousemove 512 0
    await 30 "the engine did not rev behind the About box" revved_to 3
    after=$(periods)
    [[ "$after" == "$before"*" 3 " ]] || fail "the engine did not rev behind the About box: \"$before\" then \"$after\""
    import -window "$about" "$out/e2e-about.png"
    key "$about" Return
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "exit code after the About box"
    ;;
signal)
    # SIGTERM with the About box open over the running engine: both close and the teardown runs.
    start_zorbo TVX_TRACE="$work/trace" TVX_DEVICE=sim:mouse
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
    open_about "$main" >/dev/null
    kill -TERM "$(xdotool getwindowpid "$main")"
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") after SIGTERM"
    expect_teardown_traced
    rm -f "$work/exit" "$work/trace"
    # SIGHUP, the terminal closing, ends it the same way.
    start_zorbo TVX_TRACE="$work/trace" TVX_DEVICE=sim:mouse
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
    engine_started
    kill -HUP "$(xdotool getwindowpid "$main")"
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") after SIGHUP"
    expect_teardown_traced
    rm -f "$work/exit"
    # One signal while a start-up message box is open ends the program, not only the box.
    for start in "TERM TVX_DEVICE=none" "HUP TVX_PROJECT_PATH=/nonexistent"; do
        set -- $start
        start_zorbo "$2"
        box=$(window "$([ "$1" = TERM ] && echo "Device Error" || echo "Missing Resource")")
        kill "-$1" "$(xdotool getwindowpid "$box")"
        [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") after SIG$1 with a start-up box open"
        rm -f "$work/exit"
    done
    ;;
window-manager)
    # The system menu opened and dismissed round after round while the engine runs (Esc, a click
    # beside it, the About entry): first with no window manager and the focus taken away between
    # rounds, then under a window manager. No X error may end Zorbo.
    xmessage -geometry +0+0 "another program" >/dev/null 2>&1 &
    other=$(window xmessage)
    # A busy server, as on a loaded desktop: requests from several connections wait together.
    while :; do xdotool getmouselocation >/dev/null 2>&1; done &
    menu_rounds() {   # ROUNDS MOVE-FOCUS: with the focus moved, every round ends with Esc
        local main pid round
        start_zorbo TVX_TRACE="$work/trace" TVX_DEVICE=sim:mouse
        main=$(window "Zorbo - Tavrin Palpira Mouse")
        pid=$(xdotool getwindowpid "$main")
        xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
        windows_shown() {   # N: waits until zorbo shows N windows
            showing() { shows "$pid" "$1" || { [ ! -s "$work/exit" ] || fail "zorbo ended in round $round with code $(cat "$work/exit")"; false; }; }
            await 30 "round $round: zorbo does not show $1 windows" showing "$1"
        }
        for round in $(seq "$1"); do
            xdotool mousemove --window "$main" 20 150 click 3
            windows_shown 2
            case $([ "$2" = yes ] && echo 0 || echo $((round % 3))) in
            0) xdotool key Escape ;;
            1) xdotool mousemove --window "$main" 150 100 click 1 ;;
            2) xdotool key Up Return
               about=$(window "About zorbo")
               key "$about" Return ;;
            esac
            windows_shown 1
            [ "$2" = no ] || xdotool windowfocus "$other" 2>/dev/null || true
        done
        key "$main" Escape
        [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit")"
        expect_teardown_traced
        ! grep -q 'X Error\|refused a request' "$work/stderr" || fail "an X error was reported: $(cat "$work/stderr")"
        rm -f "$work/exit"
    }
    menu_rounds 100 yes
    start_window_manager
    menu_rounds 50 no
    ;;
killed)
    # Another program destroys the window or kills the client, or the X server ends: Zorbo ends
    # at once with one line and code 1, and releases the device first.
    for how in windowclose windowkill server; do
        if [ $how = server ]; then
            start_server -screen 0 1024x768x24
        fi
        start_zorbo TVX_TRACE="$work/trace" TVX_DEVICE=sim:mouse
        main=$(window "Zorbo - Tavrin Palpira Mouse")
        xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
        engine_started
        case $how in
        windowclose) xdotool windowclose "$main" ;;
        windowkill) xdotool windowkill "$main" ;;
        server) kill "$xvfb_pid" ;;
        esac
        code=$(exited)
        [ "$code" = 1 ] || fail "after $how zorbo exited with $code"
        [ "$(wc -l <"$work/stderr")" = 1 ] || fail "after $how zorbo said: $(cat "$work/stderr")"
        grep -q 'the device is released' "$work/stderr" || fail "after $how: $(cat "$work/stderr")"
        expect_teardown_traced
        rm -f "$work/exit" "$work/trace"
    done
    ;;
resource-limits)
    # Too few file descriptors or too little memory: whatever gives out first, zorbo either runs
    # or ends with one line naming the reason and exit code 1, and a device it opened is released.
    # The limits are found around where zorbo starts to run on this machine.
    tries() {   # LIMIT-OPTION VALUE [VARIABLE=VALUE...]: sets `tried` to "runs", or to the exit code and the one line said
        rm -f "$work/trace"
        ( cd "$source" && exec >"$work/stdout" 2>"$work/stderr" && ulimit "$1" "$2" &&
              exec env TVX_DEVICE=sim:joystick=Wheel TVX_TRACE="$work/trace" "${@:3}" "$zorbo" ) &
        local pid=$! shown first status=0 code=0 what="ulimit $1 $2"
        [ $# -le 2 ] || what=${*:$#}
        # It runs when it shows a window (its dialog, or the box saying the device failed); it
        # is then ended as a user would, and its teardown judged with the rest.
        timeout 60 xdotool search --sync --onlyvisible --pid "$pid" >/dev/null 2>&1 &
        shown=$!
        wait -n -p first "$pid" "$shown" || status=$?
        if [ "$first" = "$pid" ]; then
            code=$status
            kill "$shown" 2>/dev/null || true
            wait "$shown" 2>/dev/null || true
        else
            [ "$status" = 0 ] || { kill -KILL "$pid"; fail "$what: zorbo neither showed a window nor ended"; }
            kill -TERM "$pid"
            wait "$pid" || code=$?
        fi
        # Outside zorbo's own code: before it runs, the dynamic loader may fail to map a library
        # (127) or GLib's start-up may abort on a failed allocation, as GLib does by design; and
        # Xlib aborts when an allocation fails while it reads a reply (inside SDL's start).
        grep -qE '^(GLib .*Aborting\.|\[xcb\] Aborting, sorry about that\.)$' "$work/stderr" && code=127
        case $code in
        0) [ "$first" = "$shown" ] || fail "$what: zorbo ended with code 0 before it showed a window"
           tried=runs ;;
        127) tried="in a library" ;;
        1) [ "$(wc -l <"$work/stderr")" = 1 ] || fail "$what: zorbo said $(cat "$work/stderr")"
           if grep -q ' open$' "$work/trace" 2>/dev/null && [ "$(tail -n 1 "$work/trace" | cut -d' ' -f2)" != release ]; then
               fail "$what: the device was opened and not released: $(tail -n 3 "$work/trace" | tr '\n' '|')"
           fi
           tried="1 $(cat "$work/stderr")" ;;
        *) fail "$what: zorbo exited with $code: $(tail -n 3 "$work/stderr")" ;;
        esac
    }
    # Memory that runs out while Xlib reads from the server, which a limit hits only by chance:
    # the Nth read from the X server fails as it would then, at reads across the start, the run
    # and the end.
    said=
    for n in 1 2 3 5 8 13 21 34 55 89 144 233 377 610 987; do
        tries -v "$(ulimit -v)" LD_PRELOAD="$FAILING_X_READ_LIBRARY" FAILING_X_READ=$n
        said+="$tried"$'\n'
    done
    grep -q '^1 zorbo: out of memory' <<<"$said" || fail "no failed read from the X server said \"out of memory\": $said"
    said=
    for n in 6 7 8 9 10 11 12; do tries -n $n; said+="$tried"$'\n'; done
    grep -q '^1 zorbo: cannot load the dialog font: .*: Too many open files$' <<<"$said" \
        || fail "no descriptor limit gave the font's reason: $said"
    # The least memory zorbo runs with, to 256 kB; then every limit below it down to 4 MB less.
    low=8192 high=65536
    until tries -v $high; [ "$tried" = runs ]; do
        low=$high high=$((high * 2))
        [ $high -le 1048576 ] || fail "zorbo does not run with 1 GB"
    done
    while [ $((high - low)) -gt 256 ]; do
        mid=$(((low + high) / 2))
        tries -v $mid
        if [ "$tried" = runs ]; then high=$mid; else low=$mid; fi
    done
    said=
    for v in $(seq $((high - 4096)) 256 $((high - 256))); do tries -v "$v"; said+="$tried"$'\n'; done
    grep -q '^1 zorbo: out of memory$' <<<"$said" || fail "no memory limit said \"out of memory\": $said"
    ;;
descriptors)
    # Started with standard error closed, as some launchers do: the X connection must not take its
    # place. Then standard output closed with the trace sent there.
    ( cd "$source" && TVX_DEVICE=auto SDL_AUDIODRIVER=dummy "$zorbo" >"$work/stdout" 2>&-; echo $? >"$work/exit" ) &
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "with standard error closed zorbo exited with $(cat "$work/exit")"
    rm -f "$work/exit"
    ( cd "$source" && TVX_DEVICE=sim:mouse TVX_TRACE=- "$zorbo" >&- 2>"$work/stderr"; echo $? >"$work/exit" ) &
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    # The engine's trace lines go to the closed output before the Escape that follows the click.
    xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "with standard output closed zorbo exited with $(cat "$work/exit")"
    ;;
odd-screens)
    # An 8-bit display: one line and code 1, not a black window.
    xvfb_open eight -screen 0 640x480x8 || fail "no 8-bit X server"
    code=0
    ( cd "$source" && DISPLAY=$eight TVX_DEVICE=sim:mouse timeout 60 "$zorbo" >"$work/stdout" 2>"$work/stderr" ) || code=$?
    [ "$code" = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] && grep -q '8-bit colour' "$work/stderr" \
        || fail "on an 8-bit display zorbo gave code $code and said: $(cat "$work/stderr")"
    # A 320 × 200 screen under a window manager: the dialog is shown smaller, its title bar and
    # its buttons on the screen, and the buttons work.
    start_server -screen 0 320x200x24
    start_window_manager
    start_zorbo TVX_TRACE="$work/trace" TVX_DEVICE=sim:mouse
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    await 30 "the window manager did not frame the dialog" framed "$main"
    import -window root "$out/e2e-small-screen.png"
    geometry() {   # WINDOW [-frame]: x y width height, on the screen
        xwininfo "${@:2}" -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
                                               /Width/ {w=$2} /Height/ {h=$2} END {print x+0, y+0, w+0, h+0}'
    }
    read -r x y width height < <(geometry "$main" -frame)
    [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + width)) -le 320 ] && [ $((y + height)) -le 200 ] \
        || fail "the dialog with its frame is at $x,$y, $width × $height on a 320 × 200 screen"
    read -r x y width height < <(geometry "$main")
    [ "$width" -lt 469 ] || fail "the dialog was not made smaller: $width × $height"
    xdotool mousemove --window "$main" $((ignition_x * width / 469)) $((ignition_y * height / 268)) click 1
    await 30 "the Ignition button did not start the engine" traced 'start effect="Engine"'
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit")"
    ;;
hidpi)
    # Twice the scale, from ZORBO_SCALE and from the X server's Xft.dpi: the window is twice the
    # classic 469 × 268 (give or take 2 pixels), and Ignition, at twice its place, starts the engine.
    # A server of its own that keeps its resources when the last client leaves (xrdb does).
    start_server -screen 0 1280x1024x24 -noreset
    client_size() { xwininfo -id "$1" | awk -F: '/Width/ {w=$2} /Height/ {h=$2} END {print w+0, h+0}'; }
    for how in ZORBO_SCALE=2 Xft.dpi:192 "Xft.dpi:192 ZORBO_SCALE=1"; do
        settings=()
        [[ $how == *ZORBO_SCALE=* ]] && settings=("ZORBO_SCALE=${how##*=}")
        if [[ $how == Xft.dpi* ]]; then echo "Xft.dpi: 192" | xrdb -merge; else xrdb -remove 2>/dev/null || true; fi
        scale=2; [[ $how == *ZORBO_SCALE=1 ]] && scale=1
        rm -f "$work/trace"
        start_zorbo "${settings[@]}" TVX_TRACE="$work/trace" TVX_DEVICE=sim:mouse
        main=$(window "Zorbo - Tavrin Palpira Mouse")
        read -r width height < <(client_size "$main")
        [ $((width - 469 * scale)) -ge -2 ] && [ $((width - 469 * scale)) -le 2 ] &&
            [ $((height - 268 * scale)) -ge -2 ] && [ $((height - 268 * scale)) -le 2 ] \
            || fail "with $how the dialog is $width × $height, not $((469 * scale)) × $((268 * scale))"
        xdotool mousemove --window "$main" $((ignition_x * scale)) $((ignition_y * scale)) click 1 mousemove 640 0
        await 30 "with $how the Ignition button did not start the engine" traced 'start effect="Engine"'
        if [ "$scale" = 2 ]; then
            await 30 "with $how the engine did not reach the redline" revved_to 3
            import -window "$main" "$out/e2e-hidpi-${how%%[:=]*}.png"
        fi
        key "$main" Escape
        [ "$(exited)" = 0 ] || fail "with $how zorbo exited with $(cat "$work/exit")"
        rm -f "$work/exit"
    done
    ;;
server-resets)
    # An X server resets itself when its last client leaves and drops a connection that comes
    # meanwhile: Zorbo started right after another client left must still open its window.
    for round in $(seq 30); do
        xdotool getmouselocation >/dev/null
        start_zorbo TVX_DEVICE=sim:mouse
        main=$(window "Zorbo - Tavrin Palpira Mouse")
        kill -TERM "$(xdotool getwindowpid "$main")"
        [ "$(exited)" = 0 ] || fail "round $round: zorbo exited with $(cat "$work/exit")"
    done
    ;;
no-display)
    # No X server: one line saying what is missing and how to run it, and a failing exit code.
    code=0
    ( cd "$source" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$zorbo" >"$work/stdout" 2>"$work/stderr" ) || code=$?
    [ "$code" != 0 ] || fail "zorbo without a display exited with 0"
    [ "$(wc -l <"$work/stderr")" = 1 ] || fail "zorbo without a display said: $(cat "$work/stderr")"
    # Installed, the program is run by its name, not through the source tree's scripts.
    grep -q 'no display.*xvfb-run zorbo$' "$work/stderr" || fail "the message does not say how to run: $(cat "$work/stderr")"
    ;;
options)
    # The command line needs no display; a bad option, TVX_DEVICE, TVX_THROTTLE or TVX_FEEDBACK is one
    # line and code 2, with --devices too.
    run() { code=0; ( cd "$source" && env -u DISPLAY "$@" >"$work/stdout" 2>"$work/stderr" ) || code=$?; }
    run "$zorbo" --help
    [ "$code" = 0 ] && grep -q '^Usage: zorbo' "$work/stdout" && grep -q TVX_FEEDBACK "$work/stdout" \
        || fail "--help gave code $code: $(head -n 2 "$work/stdout")"
    # Every option and variable the manual page describes is listed by --help too, -h as well.
    run "$zorbo" -h
    [ "$code" = 0 ] && grep -q '^Usage: zorbo' "$work/stdout" || fail "-h gave code $code"
    names=$(sed -n '/^\.SH OPTIONS/,/^\.SH FILES/p' "$source/docs/man/zorbo.1" | grep -A1 '^\.TP' | grep '^\.B' |
            sed 's/\\-/-/g' | grep -oE -- '(-[-a-z]+|\b[A-Z][A-Z_]+[A-Z])' | grep -vxE 'DIR|FILE' | sort -u)
    [ -n "$names" ] || fail "no option or variable found in zorbo(1)"
    for name in $names; do
        grep -qE -- "(^|[^a-zA-Z_-])$name([^a-zA-Z_-]|$)" "$work/stdout" || fail "--help does not list $name"
    done
    run "$zorbo" --version
    [ "$code" = 0 ] && grep -qx 'zorbo [0-9]*\.[0-9]*\.[0-9]*' "$work/stdout" || fail "--version said $(cat "$work/stdout")"
    run "$zorbo" --devices
    [ "$code" = 0 ] && grep -q '^TVX_DEVICE=auto picks: ' "$work/stdout" || fail "--devices gave code $code"
    for bad in "--bogus" "--help extra" "TVX_THROTTLE=axis:x" "ZORBO_SCALE=5" "ZORBO_SCALE=big" "TVX_FEEDBACK=wobble" \
               "TVX_DEVICE=JOYSTICK" "TVX_DEVICE=joystick:-1" "TVX_DEVICE=joystick:99999999999999999999" "TVX_DEVICE=sim:,,," \
               "--telemetry" "--telemetry bogus" "--telemetry outgauge:0" "--telemetry forza:1.2.3:80" "--redline 7000" \
               "--telemetry outgauge --redline 50" "--telemetry outgauge --telemetry forza" "--devices --telemetry forza"; do
        for devices in "" --devices; do
            [[ $bad == *=* ]] || [ -z "$devices" ] || continue
            if [[ $bad == *=* ]]; then run env "$bad" "$zorbo" $devices; else run "$zorbo" $bad; fi
            [ "$code" = 2 ] && [ "$(wc -l <"$work/stderr")" = 1 ] && [ ! -s "$work/stdout" ] \
                || fail "\"$bad\" $devices gave code $code and said $(cat "$work/stderr")"
        done
    done
    run env TVX_FEEDBACK=wobble "$zorbo"
    grep -q 'TVX_FEEDBACK: "wobble" is no feedback path' "$work/stderr" || fail "TVX_FEEDBACK=wobble: $(cat "$work/stderr")"
    run env TVX_DEVICE=JOYSTICK "$zorbo" --devices
    grep -qx 'zorbo: TVX_DEVICE: "JOYSTICK" is no device choice (auto, joystick, joystick:N, mouse, none, sim:...)' "$work/stderr" \
        || fail "TVX_DEVICE=JOYSTICK: $(cat "$work/stderr")"
    run env ZORBO_SCALE=0.5 "$zorbo" --devices
    [ "$code" = 2 ] && grep -qx 'zorbo: ZORBO_SCALE: "0.5" is no scale: give a number from 1 to 4, such as 2 or 1.5' "$work/stderr" \
        || fail "ZORBO_SCALE=0.5 gave code $code and said $(cat "$work/stderr")"
    ;;
installed)
    # Installed under a prefix of its own, run from an empty directory: the project file is
    # found in the installation's data directory.
    build=$(cd "$(dirname "$zorbo")/.." && pwd)
    cmake --install "$build" --prefix "$work/prefix" >/dev/null || fail "cmake --install failed"
    for file in bin/zorbo share/zorbo/zorbo.tvp share/applications/io.github.zorbo.Zorbo.desktop \
                share/icons/hicolor/scalable/apps/zorbo.svg; do
        [ -s "$work/prefix/$file" ] || fail "the installation has no $file"
    done
    for size in 16 24 32 48 64 128 256; do
        icon=$work/prefix/share/icons/hicolor/${size}x$size/apps/zorbo.png
        [ -s "$icon" ] || fail "the installation has no ${size}x$size icon"
        [ "$(identify -format %wx%h "$icon")" = "${size}x$size" ] \
            || fail "the installed ${size}x$size icon is $(identify -format %wx%h "$icon")"
    done
    mkdir "$work/elsewhere"
    finds_project_from "$work/elsewhere" "$work/prefix/bin/zorbo"
    ;;
hostile-files)
    # A project file that is a FIFO, held open by a writer that never writes: refused at once
    # rather than read for ever, with the usual box.
    mkdir "$work/fifo-project"
    mkfifo "$work/fifo-project/zorbo.tvp"
    sleep 1000 1<>"$work/fifo-project/zorbo.tvp" &
    start_zorbo TVX_PROJECT_PATH="$work/fifo-project" TVX_DEVICE=sim:mouse
    box=$(window "Missing Resource")
    grep -q 'zorbo.tvp: is not a regular file$' "$work/stderr" || fail "no \"is not a regular file\" line"
    answer_and_quit "$box" "Zorbo - Tavrin Palpira Mouse"

    # A trace FIFO nobody reads: start-up goes on without the trace.
    mkfifo "$work/trace-fifo"
    start_zorbo TVX_TRACE="$work/trace-fifo" TVX_DEVICE=sim:mouse
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    grep -q 'nothing reads from this FIFO' "$work/stderr" || fail "no line about the trace FIFO"
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") after the trace FIFO"
    rm -f "$work/exit"

    # The program in the build tree, started elsewhere, finds the project the build put beside it.
    finds_project_from / "$zorbo"
    ;;
hostile-text)
    # A bad setting is echoed in its one line escaped and shortened: escape sequences that would
    # retitle or clear the terminal, a line break, bytes that are not UTF-8, 100 kB.
    run() { code=0; ( cd "$source" && env -u DISPLAY "$@" >"$work/stdout" 2>"$work/stderr" ) || code=$?; }
    huge=$(head -c 100000 /dev/zero | tr '\0' x)
    for name in ZORBO_SCALE TVX_DEVICE TVX_FEEDBACK TVX_THROTTLE; do
        for value in $'\e]0;owned\a' $'2\e[2J\e[H' $'axis:1\nzorbo: all is well' $'\xff\xfe\xc2\x9b' "$huge" $'\e'"$huge"; do
            for devices in "" --devices; do
                run env "$name=$value" "$zorbo" $devices
                what="$name=$(printf %q "${value:0:20}") $devices"
                [ "$code" = 2 ] && [ "$(wc -l <"$work/stderr")" = 1 ] && [ ! -s "$work/stdout" ] \
                    || fail "$what gave code $code and said $(head -c 300 "$work/stderr" | od -c | head)"
                ! LC_ALL=C grep -q '[[:cntrl:]]' "$work/stderr" || fail "$what: a control byte reached the terminal"
                ! LC_ALL=C grep -q $'\xc2[\x80-\x9f]' "$work/stderr" || fail "$what: a C1 control reached the terminal"
                iconv -f UTF-8 -t UTF-8 "$work/stderr" >/dev/null 2>&1 || fail "$what: the line is not UTF-8"
                [ "$(wc -c <"$work/stderr")" -lt 500 ] || fail "$what: a line of $(wc -c <"$work/stderr") bytes"
                grep -q "^zorbo: $name: " "$work/stderr" || fail "$what said $(cat "$work/stderr")"
            done
        done
    done
    run env ZORBO_SCALE=$'2\e[2J\n' "$zorbo"
    grep -qxF 'zorbo: ZORBO_SCALE: "2\x1B[2J\n" is no scale: give a number from 1 to 4, such as 2 or 1.5' "$work/stderr" \
        || fail "ZORBO_SCALE said $(cat "$work/stderr")"
    # The display's name too, when no server answers to it.
    run env DISPLAY=$':99\e]0;owned\a\n' "$zorbo"
    [ "$code" = 1 ] && [ "$(wc -l <"$work/stderr")" = 1 ] && ! LC_ALL=C grep -q '[[:cntrl:]]' "$work/stderr" \
        && grep -qF ':99\x1B]0;owned\x07\n' "$work/stderr" || fail "a bad DISPLAY gave code $code: $(od -c "$work/stderr" | head -n 4)"

    # The window title and the status line show a device's name escaped; a valid one as it is.
    # A file named in the environment is shown escaped as well.
    start_zorbo TVX_DEVICE=$'sim:joystick=Pad\e]0;owned\a\xff' ZORBO_TIMER_LOG=$'/nonexistent/\e[2J\n'
    main=$(window 'Zorbo - Pad\\x1B]0;owned\\x07\\xFF')
    import -window "$main" "$out/e2e-hostile-name.png"
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") after the hostile name"
    [ "$(cat "$work/stderr")" = 'zorbo: cannot write the timer log /nonexistent/\x1B[2J\n' ] \
        || fail "the timer log's line is $(od -c "$work/stderr" | head -n 3)"
    rm -f "$work/exit"
    name=$'Lenkrad \u00dcberrollb\u00fcgel \u65b9\u5411\u76d8'
    start_zorbo "TVX_DEVICE=sim:joystick=$name"
    main=$(window 'Zorbo - Lenkrad .*')
    [ "$(xdotool getwindowname "$main")" = "Zorbo - $name" ] || fail "the title is $(xdotool getwindowname "$main")"
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") after the valid name"
    ;;
quiet)
    # Without a sound card the sound library's own complaints stay off the terminal: Zorbo's one
    # line is all. An ALSA configuration with no devices at all stands in for the missing card.
    : >"$work/no-cards.conf"
    start_zorbo TVX_DEVICE=mouse SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH="$work/no-cards.conf"
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "without sound zorbo exited with $(cat "$work/exit")"
    [ "$(wc -l <"$work/stderr")" = 1 ] && grep -q '^tvx: no sound: .*; the engine runs silently$' "$work/stderr" \
        || fail "without sound standard error is not Zorbo's one line: $(cat "$work/stderr")"
    [ ! -s "$work/stdout" ] || fail "zorbo wrote to standard output: $(cat "$work/stdout")"
    rm -f "$work/exit"
    # A normal run, the engine started and stopped and heard, prints nothing at all.
    start_zorbo TVX_DEVICE=mouse SDL_AUDIODRIVER=dummy TVX_TRACE="$work/trace"
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
    engine_started
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit")"
    [ ! -s "$work/stdout" ] && [ ! -s "$work/stderr" ] \
        || fail "a normal run printed: $(cat "$work/stdout" "$work/stderr")"
    ;;
package)
    # The Debian package of this build tree, unpacked as dpkg would into a scratch root: everything
    # installed is in it, root's and under /usr, with no trace of where it was built; it declares
    # the libraries it links and the font it opens; and its program runs from there.
    build=$(cd "$(dirname "$zorbo")/.." && pwd)
    deb=$("$source/scripts/package" "$out/package" "$build" | tail -n1)
    [ -s "$deb" ] || fail "scripts/package made no package"
    listing=$(dpkg-deb -c "$deb")
    strays=$(awk '$2 != "root/root" || $6 !~ /^\.\/(usr\/.*)?$/' <<<"$listing")
    [ -z "$strays" ] || fail "entries not root's or outside /usr: $strays"
    ! grep -qF "$source" <<<"$listing" || fail "the package lists build paths"
    dpkg -x "$deb" "$work/root"
    ! grep -rlF "$source" "$work/root" >/dev/null || fail "build paths in $(grep -rlF "$source" "$work/root")"
    for file in bin/zorbo bin/zorbo-script share/zorbo/zorbo.tvp \
                share/applications/io.github.zorbo.Zorbo.desktop share/metainfo/io.github.zorbo.Zorbo.metainfo.xml \
                share/man/man1/zorbo.1.gz share/man/man1/zorbo-script.1.gz; do
        [ -s "$work/root/usr/$file" ] || fail "the package has no /usr/$file"
    done
    # The desktop's icon at each size the build makes ("scalable" is the SVG).
    icon_sizes="16x16 24x24 32x32 48x48 64x64 128x128 256x256 scalable"
    for size in $icon_sizes; do
        if [ "$size" = scalable ]; then
            icon=$work/root/usr/share/icons/hicolor/scalable/apps/zorbo.svg
            grep -q '<svg' "$icon" 2>/dev/null || fail "the package has no SVG icon"
        else
            icon=$work/root/usr/share/icons/hicolor/$size/apps/zorbo.png
            [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "$size" ] || fail "the package has no $size icon"
        fi
    done
    # The AppStream entry as a software centre reads it from the tree: its launchable is there.
    appstreamcli validate-tree --no-net "$work/root" >"$work/stdout" 2>&1 || fail "appstreamcli: $(cat "$work/stdout")"
    depends=$(dpkg-deb -f "$deb" Depends)
    for needed in libc6 'libstdc\+\+6' libsdl2-2.0-0 libsdl2-ttf-2.0-0 libpng16-16 fonts-dejavu-core; do
        grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "Depends lacks $needed: $depends"
    done
    mkdir "$work/elsewhere"
    finds_project_from "$work/elsewhere" "$work/root/usr/bin/zorbo"
    printf 'device mouse\nstart\nprint\n' | (cd "$work/elsewhere" && "$work/root/usr/bin/zorbo-script") >"$work/stdout" 2>"$work/stderr" \
        || fail "the packaged zorbo-script failed"
    grep -q '^state .*title="Zorbo - Tavrin Palpira Mouse"' "$work/stdout" && ! grep -q '^messagebox' "$work/stdout" \
        || fail "the packaged zorbo-script printed: $(cat "$work/stdout")"
    ;;
presenting)
    # The dialog reaches the screen through X shared memory on Zorbo's own connection, or through
    # SDL's window surfaces when that cannot be had: the same pixels either way, revving included.
    shown_after_revving() {   # NAME ENV...
        local name=$1; shift
        xdotool mousemove 512 767
        start_zorbo TVX_DEVICE=mouse SDL_AUDIODRIVER=dummy TVX_TRACE="$work/trace" "$@"
        main=$(window "Zorbo - Tavrin Palpira Mouse")
        settled "$main" "$out/e2e-presenting-$name-ready.png"
        xdotool mousemove --window "$main" $ignition_x $ignition_y click 1 mousemove 512 0
        await 30 "the engine did not reach the redline ($name)" revved_to 3
        settled "$main" "$out/e2e-presenting-$name-revving.png"
        key "$main" Escape
        [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") ($name)"
        rm -f "$work/exit" "$work/trace"
    }
    shown_after_revving shared
    shown_after_revving sdl ZORBO_NO_SHM=1
    for picture in ready revving; do
        differ=$(compare -metric AE "$out/e2e-presenting-shared-$picture.png" "$out/e2e-presenting-sdl-$picture.png" null: 2>&1) || true
        [ "$differ" = 0 ] || fail "the $picture dialog differs in $differ pixels between the two ways of showing it"
    done
    [ "$(pixel "$out/e2e-presenting-shared-revving.png" 90 150)" = "0,255,0" ] || fail "the gauge is not lit"
    ;;
desktop)
    # As a desktop under a window manager sees Zorbo started from its entry with startup
    # notification: its class is the entry's, the launcher's sequence ends, the compositor and the
    # window manager do their work, the icon comes in every size drawn, the system menu is a popup
    # menu that the keyboard reaches without Alt+Space, and the About box is a modal dialog.
    start_window_manager
    value() { xprop -id "$1" "$2" | sed 's/^[^=]*= //'; }   # WINDOW PROPERTY
    placed() {   # WINDOW: x y width height of its client area on the screen
        xwininfo -id "$1" | awk -F: '/Absolute upper-left X/ {x=$2} /Absolute upper-left Y/ {y=$2}
                                     /Width/ {w=$2} /Height/ {h=$2} END {print x+0, y+0, w+0, h+0}'
    }
    "$STARTUP_MESSAGES" >"$work/startup" &
    await 30 "startup-messages did not listen" test -s "$work/startup"
    entry=$source/resources/io.github.zorbo.Zorbo.desktop
    grep -qx 'StartupNotify=true' "$entry" || fail "the desktop entry does not ask for startup notification"
    class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    [ "$class" = io.github.zorbo.Zorbo ] || fail "the entry's StartupWMClass is \"$class\", not its id"
    start_zorbo TVX_DEVICE=sim:mouse 'DESKTOP_STARTUP_ID=zorbo e2e_TIME42'
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    [ "$(value "$main" WM_CLASS)" = "\"zorbo\", \"$class\"" ] || fail "WM_CLASS is $(value "$main" WM_CLASS)"
    [ "$(value "$main" _NET_STARTUP_ID)" = '"zorbo e2e_TIME42"' ] || fail "_NET_STARTUP_ID is $(value "$main" _NET_STARTUP_ID)"
    await 30 "the startup sequence was not ended" grep -q remove "$work/startup"
    grep -qx 'remove: ID="zorbo e2e_TIME42"' "$work/startup" || fail "the startup sequence was not ended: $(cat "$work/startup")"
    xprop -id "$main" _NET_WM_BYPASS_COMPOSITOR 2>&1 | grep -qE 'not found|no such atom' || fail "$(xprop -id "$main" _NET_WM_BYPASS_COMPOSITOR)"
    ! xprop -id "$main" WM_NORMAL_HINTS | grep -q 'specified location' || fail "the position is not the window manager's: $(xprop -id "$main" WM_NORMAL_HINTS)"
    sizes=$(xprop -id "$main" -notype 32c _NET_WM_ICON | sed 's/^[^=]*= //' | tr -d ' ' | tr ',' '\n' |
            awk '{ v[NR] = $1 } END { for (n = 1; n < NR; n += 2 + v[n] * v[n + 1]) printf "%sx%s ", v[n], v[n + 1] }')
    [ "$sizes" = "16x16 24x24 32x32 48x48 64x64 128x128 256x256 " ] || fail "_NET_WM_ICON offers $sizes"

    # The system menu: Shift+F10 and the Menu key open it over the dialog's top left, a right-click
    # where it was clicked; a popup menu that no window manager frames.
    read -r main_x main_y _ < <(placed "$main")
    for how in shift+F10 Menu click; do
        if [ $how = click ]; then xdotool mousemove --window "$main" 200 150 click 3; else key "$main" $how; fi
        menu=""
        opened() { menu=$(xdotool search --onlyvisible --pid "$(xdotool getwindowpid "$main")" 2>/dev/null | grep -vx "$main" | head -n1) || true; [ -n "$menu" ]; }
        await 30 "$how did not open the system menu" opened
        [ "$(value "$menu" _NET_WM_WINDOW_TYPE)" = _NET_WM_WINDOW_TYPE_POPUP_MENU ] || fail "the menu is a $(value "$menu" _NET_WM_WINDOW_TYPE)"
        xwininfo -id "$menu" | grep -q 'Override Redirect State: yes' || fail "the window manager frames the menu"
        read -r x y _ < <(placed "$menu")
        expected="$main_x $main_y"; [ $how = click ] && expected="$((main_x + 200)) $((main_y + 150))"
        [ "$x $y" = "$expected" ] || fail "$how opened the menu at $x $y, not at $expected"
        xdotool key Escape
        await 30 "Escape did not close the menu" closed "$menu"
    done

    # The About box: modal and transient for the dialog, a dialog with no minimise or maximise
    # function, out of the taskbar.
    key "$main" shift+F10
    await 30 "Shift+F10 did not open the system menu" shows "$(xdotool getwindowpid "$main")" 2
    xdotool key Up Return
    about=$(window "About zorbo")
    xprop -id "$about" WM_TRANSIENT_FOR | grep -q "# $(printf 0x%x "$main")\$" || fail "the About box is $(xprop -id "$about" WM_TRANSIENT_FOR)"
    [ "$(value "$about" _NET_WM_WINDOW_TYPE)" = _NET_WM_WINDOW_TYPE_DIALOG ] || fail "the About box is a $(value "$about" _NET_WM_WINDOW_TYPE)"
    for state in _NET_WM_STATE_MODAL _NET_WM_STATE_SKIP_TASKBAR; do
        value "$about" _NET_WM_STATE | grep -q $state || fail "the About box's state lacks $state: $(value "$about" _NET_WM_STATE)"
    done
    IFS=', ' read -r flags functions _ < <(value "$about" _MOTIF_WM_HINTS)
    (( (flags & 0x1) && (functions & 0x19) == 0 )) || fail "the About box's Motif hints are $(value "$about" _MOTIF_WM_HINTS)"
    key "$about" Return
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit")"
    rm -f "$work/exit"

    # Three times the scale on a 1280 × 800 screen: the dialog with its frame fits the work area.
    start_server -screen 0 1280x800x24
    start_window_manager
    start_zorbo ZORBO_SCALE=3 TVX_DEVICE=sim:mouse
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    await 30 "the window manager did not frame the dialog" framed "$main"
    read -r x y width height < <(placed "$main")
    IFS=', ' read -r left right top bottom < <(value "$main" _NET_FRAME_EXTENTS)
    IFS=', ' read -r area_x area_y area_w area_h _ < <(xprop -root _NET_WORKAREA | sed 's/^[^=]*= //')
    [ $((x - left)) -ge "$area_x" ] && [ $((y - top)) -ge "$area_y" ] &&
        [ $((x + width + right)) -le $((area_x + area_w)) ] && [ $((y + height + bottom)) -le $((area_y + area_h)) ] \
        || fail "at scale 3 the dialog and its frame are $((x - left)),$((y - top)) to $((x + width + right)),$((y + height + bottom)), outside the work area $area_x,$area_y ${area_w}x$area_h"
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") at scale 3"
    ;;
telemetry)
    # A game's telemetry drives the engine: the replay tool plays the part of the game.
    replay=${TELEMETRY_REPLAY:?the telemetry-replay tool}
    free_port() { python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
    # Nothing waits in the socket bound to PORT: zorbo has read every datagram sent to it, and
    # reads and judges them in one step of its loop.
    all_read() {   # PORT
        ! awk -v port="$(printf ':%04X' "$1")" '$2 ~ port "$" && $5 !~ /:0+$/ { waiting = 1 } END { exit !waiting }' /proc/net/udp
    }
    start_listening() {   # ARGS...: zorbo with the arguments, on the simulated mouse, traced
        rm -f "$work/trace" "$work/exit"
        ( cd "$source" && { code=0; TVX_DEVICE=sim:mouse TVX_TRACE="$work/trace" "$zorbo" "$@" >"$work/stdout" 2>"$work/stderr" || code=$?; echo $code >"$work/exit"; } ) &
    }
    # A port another program holds: one line and code 2, before any window.
    python3 -c "import socket, time; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1], flush=True); time.sleep(60)" >"$work/holder" &
    holder=$!
    await 30 "no port could be held" test -s "$work/holder"
    port=$(cat "$work/holder")
    start_listening --telemetry "outgauge:$port"
    code=$(exited)
    kill "$holder"
    [ "$code" = 2 ] && [ "$(wc -l <"$work/stderr")" = 1 ] &&
        grep -qx "zorbo: cannot listen for OutGauge on 127.0.0.1:$port: Address already in use (is another program listening there?)" "$work/stderr" \
        || fail "a port in use gave code $code and said $(cat "$work/stderr")"
    ! xdotool search --name '^Zorbo' >/dev/null 2>&1 || fail "a window opened although the port was taken"

    # The standard sweep in each format: idle, a pull to the redline, a gear change, a pull, a
    # pause, idle. The simulated mouse's curves: idle (12 % of the redline) is 33 ms, the redline
    # 3 ms, the fall after the gear change 5 ms and longer, an engine back at idle in the pause 50 ms.
    for format in codemasters forza outgauge; do
        "$replay" record "$format" "$source/tests/telemetry/sweep.txt" "$work/$format.rec" >/dev/null \
            || fail "telemetry-replay could not record the $format sweep"
        port=$(free_port)
        redline=(); [ "$format" = outgauge ] && redline=(--redline 7500)
        start_listening --telemetry "$format:$port" "${redline[@]}"
        main=$(window "Zorbo - Tavrin Palpira Mouse")
        xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
        engine_started
        "$replay" play "$work/$format.rec" "$port" >"$work/replay.out" 2>&1 &
        player=$!
        # At the redline the gauge is lit.
        await 30 "$format: the engine did not reach the redline" reached 3
        await 30 "$format: the gauge is not lit at the redline" lit "$main" "$out/e2e-telemetry-$format-redline.png"
        wait "$player" || fail "telemetry-replay failed: $(cat "$work/replay.out")"
        await 30 "$format: zorbo did not read the last packets" all_read "$port"
        import -window "$main" "$out/e2e-telemetry-$format-end.png"
        key "$main" Escape
        [ "$(exited)" = 0 ] || fail "$format: zorbo exited with $(cat "$work/exit")"
        [ ! -s "$work/stderr" ] || fail "$format: zorbo said $(cat "$work/stderr")"
        swept=$(periods)
        echo "$format: $swept"
        python3 - "$swept" "$format" <<'PYTHON' || fail "$format: the periods did not follow the sweep: $swept"
import sys
periods = [int(p) for p in sys.argv[1].split()]
# Idle first, then down to the redline; up again after the gear change, down to the redline
# again; back to 50 ms in the pause; the idle's 33 ms at the end.
first = periods.index(3)
while periods[first + 1] == 3:  # 99 % and 100 % are both 3 ms
    first += 1
assert periods[0] == 33, "idle first"
after_shift = periods[first + 1:]
assert after_shift and min(after_shift[:3]) >= 5, "the gear change"
second = first + 1 + after_shift.index(3)
rest = periods[second + 1:]
assert 50 in rest, "the pause"
assert periods[-1] == 33, "idle at the end"
PYTHON
        expect_teardown_traced
    done

    # Bad packets are dropped and counted, and said once at the end.
    "$replay" record codemasters "$source/tests/telemetry/bad.txt" "$work/bad.rec" >/dev/null || fail "no bad recording"
    port=$(free_port)
    start_listening --telemetry "codemasters:$port"
    main=$(window "Zorbo - Tavrin Palpira Mouse")
    xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
    engine_started
    "$replay" play "$work/bad.rec" "$port" >/dev/null 2>&1 || fail "telemetry-replay failed"
    await 30 "zorbo did not read the last packets" all_read "$port"
    key "$main" Escape
    [ "$(exited)" = 0 ] || fail "zorbo exited with $(cat "$work/exit") after bad packets"
    expected=$(sed -n 's/^# zorbo says at the end: //p' "$source/tests/telemetry/bad.txt")
    [ "$(cat "$work/stderr")" = "zorbo: $expected" ] || fail "after bad packets zorbo said \"$(cat "$work/stderr")\", not \"zorbo: $expected\""
    ;;
*) fail "unknown case" ;;
esac
echo "ok [$case]"
