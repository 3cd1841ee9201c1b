#!/usr/bin/env bash
# scripts/lib/xvfb.sh, which every script and test starts its X servers with: servers started
# side by side get displays of their own, each answers once it is handed out, and each ends with
# the shell or the command it was started for, the caller's own EXIT trap still run.
#   xvfb-helper.sh SOURCE_DIR
set -euo pipefail
helper=$1/scripts/lib/xvfb.sh
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
answers() { xdpyinfo -display "$1" >/dev/null 2>&1; }
ended() { ! kill -0 "$1" 2>/dev/null; }   # PID (Xvfb is not our child here: no zombie stays)

# Four programs, each with its own server, held open until their input closes.
for i in 1 2 3 4; do
    mkfifo "$work/in$i"
    "$helper" -screen 0 320x200x24 -- sh -c 'echo "$DISPLAY"; exec cat >/dev/null' \
        <"$work/in$i" >"$work/out$i" 2>&1 &
    exec {fd}>"$work/in$i"
    eval "hold$i=$fd"
done
for i in 1 2 3 4; do
    deadline=$((SECONDS + 60))
    until [ -s "$work/out$i" ]; do
        [ $SECONDS -lt $deadline ] || fail "no display came from the helper"
        sleep 0.02
    done
done
displays=$(sort -u "$work"/out?)
[ "$(wc -l <<<"$displays")" = 4 ] || fail "four servers side by side: $(cat "$work"/out?)"
for display in $displays; do answers "$display" || fail "$display does not answer"; done
for i in 1 2 3 4; do eval "exec {hold$i}>&-"; done
wait
for display in $displays; do ! answers "$display" || fail "$display still answers after its command ended"; done

# Sourced: two servers, the last one DISPLAY; when the shell exits its own trap runs while they
# are up, and then they end.
bash -c '
    set -euo pipefail
    trap "xdpyinfo >/dev/null && echo own trap, the server up >>$0/said" EXIT
    . "$1"
    xvfb_open other -screen 0 320x200x8
    echo "$other $xvfb_pid" >>"$0/said"
    xvfb_start -screen 0 640x480x24
    echo "$DISPLAY $xvfb_pid" >>"$0/said"
    ( exit 0 )   # a subshell ending leaves the servers alone
    xdpyinfo -display "$other" >/dev/null && [[ $(xdpyinfo) == *" 640x480 pixels"* ]] && echo both up >>"$0/said"
' "$work" "$helper"
[ "$(tail -n2 "$work/said")" = "both up
own trap, the server up" ] || fail "the sourced helper's shell said: $(cat "$work/said")"
while read -r display pid; do
    ended "$pid" || fail "the server on $display outlived its shell"
done < <(head -n2 "$work/said")

# What fails says so.
said=$("$helper" -screen 0 bogus -- true 2>&1) && fail "a server that cannot start was handed out"
[ "$said" = "xvfb: Xvfb -screen 0 bogus did not start" ] || fail "a failed start said: $said"
"$helper" -screen 0 320x200x24 -- sh -c 'exit 7' && code=0 || code=$?
[ "$code" = 7 ] || fail "the command's exit status 7 came back as $code"
echo "xvfb helper: ok"
