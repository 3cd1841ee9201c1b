#!/usr/bin/env bash
# references.sh XLIB_REFERENCE X_WATCH: each mode of the two runs on a private X server and says
# what scripts/benchmark reads from it, in the form it reads.
set -euo pipefail
reference=$1 watch=$2
fail() { echo "FAIL: $*" >&2; exit 1; }

[ "$("$reference" sleep 0.3 | grep -c '^-\?[0-9]\+$')" = 5 ] || fail "sleep 0.3 did not print five latenesses"
"$reference" bogus 2>/dev/null && fail "a bad mode was accepted"
"$watch" 2>/dev/null && fail "x-watch without a mode was accepted"

trap 'kill $(jobs -p) 2>/dev/null || true' EXIT
. "$(dirname "$0")/../../scripts/lib/xvfb.sh"
xvfb_start -screen 0 640x480x24

# The reference window's start is timed: mapped, then drawn, in milliseconds.
started=$("$watch" start "$reference" window 20)
[[ $started =~ ^[0-9]+\.[0-9]+\ [0-9]+\.[0-9]+$ ]] || fail "x-watch start printed '$started'"
# Its frames are counted while it runs.
"$reference" window 20 &
program=$!
for _ in $(seq 100); do
    window=$(xwininfo -root -children | awk '/"xlib-reference"/ { print $1 }')
    [ -n "$window" ] && break
    sleep 0.05
done
[ -n "$window" ] || fail "the reference window was not found"
rate=$("$watch" frames "$window" 1)
awk -v r="$rate" 'BEGIN { exit !(r > 0) }' || fail "no frames counted: '$rate'"
kill "$program"
# A program that maps no window is reported, not waited for.
"$watch" start true 2>/dev/null && fail "x-watch start of a program without a window succeeded" || true
echo "references: ok"
