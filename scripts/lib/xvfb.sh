#!/usr/bin/env bash
# A private X server (Xvfb) for a script or a test. Sourced, it gives
#   xvfb_open VAR XVFB-OPTIONS...   a server on a display number it picks itself: sets VAR to the
#                                   display (":N") once the server accepts connections, and
#                                   xvfb_pid to its process
#   xvfb_start XVFB-OPTIONS...      the same, DISPLAY exported to it
# and every server it started ends when the shell that started it exits, after its clients: set
# your own EXIT trap before the first server, as the servers' end is added after it.
# Run as a program, it gives COMMAND a server of its own and ends it afterwards, with COMMAND's
# exit status:
#   scripts/lib/xvfb.sh XVFB-OPTIONS... -- COMMAND...
# Xvfb takes the first free number itself (-displayfd), so servers started side by side never
# share one, and writes it once it accepts connections: nothing need connect to find out, which
# matters since a server without -noreset resets, refusing connections for a moment, each time
# its last client leaves.

xvfb_servers=()

# Ends this shell's servers; a subshell, which inherits the trap, leaves them alone.
xvfb_end() {
    [ "$BASHPID" = "${xvfb_owner:-}" ] || return 0
    local pid
    for pid in "${xvfb_servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${xvfb_servers[@]}"; do wait "$pid" 2>/dev/null || true; done
    xvfb_servers=()
}

# Adds xvfb_end to the end of the shell's EXIT trap.
xvfb_end_on_exit() {
    local previous
    previous=$(trap -p EXIT)
    if [ -n "$previous" ]; then
        eval "set -- $previous"   # trap -- COMMAND EXIT
        trap -- "$3
xvfb_end" EXIT
    else
        trap xvfb_end EXIT
    fi
}

xvfb_open() {   # VAR XVFB-OPTIONS...
    local name=$1 dir number=""
    shift
    if [ "${xvfb_owner:-}" != "$BASHPID" ]; then
        xvfb_owner=$BASHPID
        xvfb_servers=()
        xvfb_end_on_exit
    fi
    dir=$(mktemp -d)
    mkfifo "$dir/displayfd"
    Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$dir/displayfd" >/dev/null 2>&1 &
    xvfb_pid=$!
    xvfb_servers+=("$xvfb_pid")
    # EOF at once when Xvfb fails; the time limit is for a server that hangs.
    read -r -t 60 number <"$dir/displayfd" || true
    rm -rf "$dir"
    if [ -z "$number" ]; then
        echo "xvfb: Xvfb $* did not start" >&2
        return 1
    fi
    printf -v "$name" ':%s' "$number"
}

xvfb_start() {   # XVFB-OPTIONS...
    xvfb_open DISPLAY "$@" || return 1
    export DISPLAY
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    options=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    if [ $# -lt 2 ]; then
        echo "usage: $0 [XVFB-OPTIONS...] -- COMMAND..." >&2
        exit 2
    fi
    shift
    # A signal ends the script through its EXIT trap, the server with it.
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    xvfb_start "${options[@]}"
    status=0
    "$@" || status=$?
    exit "$status"
fi
