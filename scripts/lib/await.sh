# Sourced by the end-to-end scripts: a wait on the thing waited for, tried again every 20 ms, with a
# deadline that only a failure reaches. The caller defines `fail MESSAGE`, which ends the test.
await() {   # SECONDS WHAT COMMAND...: until COMMAND succeeds; after SECONDS the test fails saying WHAT
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || fail "$what"
        sleep 0.02
    done
}
