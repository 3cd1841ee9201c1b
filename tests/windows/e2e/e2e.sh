#!/usr/bin/env bash
# The Windows program under Wine on a real X server (Xvfb), beside the Linux one: the same
# options print the same text, zorbo.exe opens its dialog on the emulated mouse, Alt+I starts the
# engine (the trace shows the periods falling as the throttle is pushed), the running dialog is,
# pixel for pixel, the Linux program's in the same state, so are Alt+Space's system menu (a popup
# with no title bar or frame) and the About box it opens, and Esc ends it with code 0. The About
# box is owned by the dialog: a click on the dialog leaves it on top, and once it is closed the
# dialog takes clicks again. Closing the window (Alt+F4) ends it with 0 too,
# the engine's effect destroyed and the device released. A game's telemetry, played by the Linux
# build's telemetry-replay, drives zorbo.exe's engine as it drives the Linux program's, and a port
# another program holds is one line and code 2.
#   e2e.sh LINUX_ZORBO WINDOWS_ZORBO OUT_DIR      (WINEPREFIX from the environment)
set -euo pipefail
linux=$1 windows=$2 out=$3
mkdir -p "$out"
work=$(mktemp -d)
trap 'wineserver -k 2>/dev/null || true; kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() {
    echo "FAIL [windows e2e]: $*" >&2
    for f in "$work"/*.err; do [ -s "$f" ] && { echo "$f:" >&2; grep -v '^ALSA lib' "$f" | tail -n 20 >&2; }; done
    exit 1
}
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Waits are long: the Windows part runs at a low priority beside the sanitizer run, and a wait
# ends as soon as what it waits for is there.
. "$(dirname "$0")/../../../scripts/lib/await.sh"

# Options that print: the same text and exit code on both systems.
for options in --version --bogus "--version extra" "--telemetry bogus" "--redline 7000"; do
    # shellcheck disable=SC2086
    { "$linux" $options >"$work/linux.out" 2>&1; echo "exit $?" >>"$work/linux.out"; } || true
    # shellcheck disable=SC2086
    { DISPLAY= wine "$windows" $options 2>&1 | tr -d '\r' >"$work/windows.out"; echo "exit ${PIPESTATUS[0]}" >>"$work/windows.out"; } || true
    cmp -s "$work/linux.out" "$work/windows.out" ||
        fail "zorbo $options differs: $(diff "$work/linux.out" "$work/windows.out" | head -n 5)"
done
# --help speaks of each system's own settings: Windows' has its path separator, and no X or /sys.
for options in --help -h; do
    { DISPLAY= wine "$windows" $options 2>&1 | tr -d '\r' >"$work/windows.out"; echo "exit ${PIPESTATUS[0]}" >>"$work/windows.out"; } || true
    grep -qx 'exit 0' "$work/windows.out" && grep -q '^Usage: zorbo' "$work/windows.out" &&
        grep -qF 'TVX_PROJECT_PATH=DIR[;DIR...]' "$work/windows.out" && ! grep -qE 'X11|Xft|X server|/sys|DISPLAY' "$work/windows.out" ||
        fail "zorbo.exe $options said: $(head -n 3 "$work/windows.out")"
done
echo "options: --version and unknown ones print the same on both systems, --help speaks of Windows"

# Wine's desktop belongs to the display its server started with: a server still running from
# the programs above (without a display) is ended, and the next one starts on this X server.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

. "$(dirname "$0")/../../../scripts/lib/xvfb.sh"
xvfb_start -screen 0 1024x768x24 || fail "no X server"

title="Zorbo - Tavrin Palpira Mouse"
window() {   # TITLE
    timeout 120 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1 ||
        fail "no window named \"$1\" (shown: $(xdotool search --onlyvisible --name . 2>/dev/null | while read -r w; do printf '"%s" ' "$(xdotool getwindowname "$w")"; done))"
}
focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.3; }
# The X server's top-level windows that are shown (a window manager's frames, not its 1x1 helper),
# the topmost first; the topmost alone; the top-level window that holds WINDOW.
stacked() { xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .* \([0-9]*x[0-9]*\)+.*/\1 \2/p' |
    while read -r w size; do
        [ "$size" != 1x1 ] || continue
        case $(xwininfo -id "$w" 2>/dev/null) in *IsViewable*) printf '%d\n' "$w" ;; esac
    done; }
topmost() { stacked | sed -n 1p; }
covered() { [ "$(topmost)" != "$1" ]; }   # WINDOW: a window above it
# WINDOW's picture as PICTURE once two in a row are the same.
settled() {   # WINDOW PICTURE
    import -window "$1" "$2"
    again() { cp "$2" "$work/previous.png" && import -window "$1" "$2" && [ "$(compare -metric AE "$work/previous.png" "$2" null: 2>&1)" = 0 ]; }
    await 60 "the window kept changing ($2)" again "$1" "$2"
}
hidden() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }   # WINDOW
traced() { grep -q "$2" "$work/$1.trace" 2>/dev/null; }   # NAME PATTERN
toplevel() {   # WINDOW
    local w=$1 parent root
    root=$(printf '%d' "$(xwininfo -root | sed -n 's/^xwininfo: Window id: \(0x[0-9a-f]*\).*/\1/p')")
    for _ in $(seq 10); do
        parent=$(printf '%d' "$(xwininfo -tree -id "$w" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')")
        [ "$parent" = "$root" ] && break
        w=$parent
    done
    echo "$w"
}
# zorbo.exe ARGS on the simulated mouse (unless TVX_DEVICE says otherwise) in the background, its trace, output and exit code in
# $work/NAME.*; `ended NAME` waits up to 15 s for it to end and says its exit code.
start() {   # NAME ARGS...
    local name=$1; shift
    ( { code=0; env TVX_DEVICE="${TVX_DEVICE:-sim:mouse}" TVX_TRACE="$work/$name.trace" wine "$windows" "$@" \
            >"$work/$name.out" 2>"$work/$name.err" || code=$?; echo $code >"$work/$name.exit"; } ) &
}
ended() {   # NAME
    local deadline=$((SECONDS + 60))
    until [ -s "$work/$1.exit" ] || [ "$SECONDS" -ge "$deadline" ]; do sleep 0.05; done
    cat "$work/$1.exit" 2>/dev/null || true
}
# Runs one program to the running engine at full throttle, takes its picture, ends it with Esc.
run() {   # NAME COMMAND...
    local name=$1; shift
    ( { code=0; env TVX_DEVICE=mouse TVX_TRACE="$work/$name.trace" SDL_AUDIODRIVER=dummy "$@" \
            >"$work/$name.out" 2>"$work/$name.err" || code=$?; echo $code >"$work/$name.exit"; } ) &
    local main
    main=$(window "$title")
    xdotool mousemove 512 0
    focus "$main"
    xdotool key alt+i
    await 60 "$name: Alt+I started no engine" traced "$name" '^[0-9]* start effect="Engine"'
    await 60 "$name: the engine did not reach full throttle" traced "$name" 'period=3$'
    settled "$main" "$out/windows-e2e-$name.png"
    # The system menu's last entry is About.
    focus "$main"
    xdotool key alt+space
    await 60 "$name: Alt+Space opened no menu over the dialog" covered "$main"
    local menu
    menu=$(topmost)
    [ "$menu" != "$main" ] || fail "$name: Alt+Space opened no menu over the dialog"
    import -window "$menu" "$out/windows-e2e-$name-menu.png"
    xdotool key Up Return
    local about
    about=$(window "About zorbo")
    settled "$about" "$out/windows-e2e-$name-about.png"
    focus "$about"
    xdotool key Return
    await 60 "$name: Return left the About box open" hidden "$about"
    focus "$main"
    xdotool key Escape
    await 60 "$name did not end after Esc" test -s "$work/$name.exit"
    [ "$(cat "$work/$name.exit")" = 0 ] || fail "$name ended with code $(cat "$work/$name.exit")"
}
run windows wine "$windows"
run linux "$linux"

periods() { grep -o 'change effect="Engine" period=[0-9]*' "$1" | sed 's/.*=//' | tr '\n' ' '; }
[ "$(periods "$work/windows.trace")" = "$(periods "$work/linux.trace")" ] ||
    fail "the periods differ: Windows \"$(periods "$work/windows.trace")\", Linux \"$(periods "$work/linux.trace")\""
tail -n 3 "$work/windows.trace" | sed 's/^[0-9]* //' | tr '\n' '|' | grep -qx 'destroy effect="Engine"|close|release|' ||
    fail "the Windows trace ends $(tail -n 3 "$work/windows.trace" | tr '\n' '|')"
differ=$(compare -metric AE "$out/windows-e2e-windows.png" "$out/windows-e2e-linux.png" null: 2>&1) || true
[ "$differ" = 0 ] || fail "the running dialog differs from the Linux one in $differ pixels ($out/windows-e2e-*.png)"
for part in menu about; do
    differ=$(compare -metric AE "$out/windows-e2e-windows-$part.png" "$out/windows-e2e-linux-$part.png" null: 2>&1) || true
    [ "$differ" = 0 ] || fail "the $part differs from the Linux one in $differ pixels ($out/windows-e2e-*-$part.png)"
done
echo "zorbo.exe: window, Alt+I (periods $(periods "$work/windows.trace")), the Linux program's pixels, menu, About, Esc with 0"

# As a desktop shows them, under a window manager (whose own menu Alt+Space opens: Shift+F10 opens
# Zorbo's). The system menu is a popup that nothing frames: its window, frame and all, is the
# Linux program's menu pixel for pixel. The About box is owned by the dialog: a click on the
# dialog's Ignition leaves the About box above it and starts nothing; once the About box is closed
# the same click starts the engine.
openbox >/dev/null 2>&1 &
wm=$!
for _ in $(seq 100); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
start owned
main=$(window "$title")
focus "$main"
xdotool key shift+F10
await 60 "Shift+F10 opened no menu over the dialog" covered "$(toplevel "$main")"
menu=$(topmost)
[ "$menu" != "$(toplevel "$main")" ] || fail "Shift+F10 opened no menu over the dialog"
import -window root "$out/windows-e2e-desktop-menu.png"
import -window "$menu" "$out/windows-e2e-desktop-menu-framed.png"
differ=$(compare -metric AE "$out/windows-e2e-desktop-menu-framed.png" "$out/windows-e2e-linux-menu.png" null: 2>&1) || true
[ "$differ" = 0 ] || fail "under a window manager the menu is not the bare popup ($differ; $out/windows-e2e-desktop-menu*.png)"
xdotool key Up Return
about=$(window "About zorbo")
sleep 0.3
ignition_x=234 ignition_y=243
xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
sleep 1
import -window root "$out/windows-e2e-desktop-about-clicked.png"
order=$(stacked)
above=$(grep -nx "$(toplevel "$about")" <<<"$order" | cut -d: -f1)
below=$(grep -nx "$(toplevel "$main")" <<<"$order" | cut -d: -f1)
[ -n "$above" ] && [ -n "$below" ] && [ "$above" -lt "$below" ] ||
    fail "after a click on the dialog the About box is not above it ($out/windows-e2e-desktop-about-clicked.png)"
! grep -q 'start effect' "$work/owned.trace" || fail "a click on the dialog behind the About box started the engine"
focus "$about"
xdotool key Return
await 60 "Return left the About box open" hidden "$about"
xdotool mousemove --window "$main" $ignition_x $ignition_y click 1
await 60 "after the About box closed, a click on Ignition started no engine" traced owned '^[0-9]* start effect="Engine"'

focus "$main"
xdotool key Escape
code=$(ended owned)
[ "$code" = 0 ] || fail "zorbo.exe ended with \"$code\" after the About box"
kill "$wm"
wait "$wm" 2>/dev/null || true
# The next program starts with a Wine of its own, not one that started under the window manager.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
echo "zorbo.exe under a window manager: the menu unframed, the About box above its dialog when the dialog is clicked; closed, the dialog takes clicks again"

# Closing the window while the engine runs.
start close
main=$(window "$title")
focus "$main"
xdotool key alt+i
await 60 "Alt+I started no engine before Alt+F4" traced close '^[0-9]* start effect="Engine"'
focus "$main"
xdotool key alt+F4
code=$(ended close)
[ "$code" = 0 ] || fail "closing the window ended zorbo.exe with \"$code\""
tail -n 3 "$work/close.trace" | sed 's/^[0-9]* //' | tr '\n' '|' | grep -qx 'destroy effect="Engine"|close|release|' ||
    fail "after Alt+F4 the trace ends $(tail -n 3 "$work/close.trace" | tr '\n' '|')"
echo "zorbo.exe: Alt+F4 closes the window and ends it with 0, the device released"

# The emulated mouse with no sound card: Wine's WASAPI finds no endpoint, and SDL's reason is
# Windows' own sentence, whose full stop the no-sound line leaves out. Where there is a sound
# card nothing is said.
TVX_DEVICE=mouse SDL_AUDIODRIVER=wasapi start silent
main=$(window "$title")
# The line comes once the first frame is shown and the sound is tried; with a sound card there is
# none, so this wait has a bound and no verdict.
for _ in $(seq 200); do grep -q 'no sound' "$work/silent.err" && break; sleep 0.1; done
focus "$main"
xdotool key Escape
code=$(ended silent)
[ "$code" = 0 ] || fail "zorbo.exe without sound ended with \"$code\""
said=$(tr -d '\r' <"$work/silent.err" | grep 'no sound' || true)
if [ -n "$said" ]; then
    grep -qx 'tvx: no sound: .*[^.]; the engine runs silently' <<<"$said" || fail "the no-sound line reads \"$said\""
    echo "zorbo.exe without sound: \"$said\""
else
    echo "zorbo.exe found a sound card: nothing to say"
fi

# A game's telemetry: the standard sweep (idle, a pull to the redline, a gear change, a pull, a
# pause, idle) sent to zorbo.exe's port; the engine follows it to the redline's 3 ms, falls back to
# the silence's 50 ms in the pause and ends at the idle's 33 ms, as on Linux.
replay=$(dirname "$linux")/../tools/telemetry-replay/telemetry-replay
sweep=$(dirname "$0")/../../telemetry/sweep.txt
"$replay" record codemasters "$sweep" "$work/sweep.rec" >/dev/null || fail "telemetry-replay could not record the sweep"
port=$(python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
start game --telemetry "codemasters:$port"
main=$(window "$title")
focus "$main"
xdotool key alt+i
await 60 "Alt+I started no engine before the sweep" traced game '^[0-9]* start effect="Engine"'
"$replay" play "$work/sweep.rec" "$port" >/dev/null || fail "telemetry-replay could not play the sweep"
idled() { local p=" $(periods "$work/game.trace")"; [[ $p == *" 50 "* && $p == *" 33 " ]]; }
for _ in $(seq 200); do idled && break; sleep 0.05; done
focus "$main"
xdotool key Escape
code=$(ended game)
[ "$code" = 0 ] || fail "zorbo.exe --telemetry ended with \"$code\""
swept=" $(periods "$work/game.trace")"
[[ $swept == " 33 "* && $swept == *" 3 "*" 50 "* && $swept == *" 33 " ]] ||
    fail "zorbo.exe's periods did not follow the sweep:$swept"
echo "zorbo.exe --telemetry: the periods follow the game's sweep:$swept"

# The port held by another program.
python3 -c "import socket, time; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(('127.0.0.1', $port)); open('$work/held', 'w'); time.sleep(60)" &
holder=$!
await 30 "the port could not be held for the test" test -e "$work/held"
code=0
wine "$windows" --telemetry "forza:$port" >"$work/taken.out" 2>"$work/taken.err" || code=$?
kill "$holder"
tr -d '\r' <"$work/taken.err" | grep -qx "zorbo: cannot listen for Forza on 127.0.0.1:$port: Address already in use (is another program listening there?)" &&
    [ "$code" = 2 ] || fail "a port in use gave zorbo.exe code $code and said $(cat "$work/taken.err")"
echo "zorbo.exe --telemetry: a port in use is one line and code 2"
