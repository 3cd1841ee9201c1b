#!/usr/bin/env bash
# What a desktop and a distribution read from Zorbo, checked with their own tools.
#   check.sh desktop-entry FILE           desktop-file-validate, which must say nothing
#   check.sh metainfo FILE VERSION        appstreamcli validate; the newest release is VERSION
#   check.sh man-pages ZORBO SOURCE PAGE...
#                                         man --warnings says nothing on any page, and zorbo(1)
#                                         names every option of --help and every TVX_/ZORBO_
#                                         variable the programs read
set -euo pipefail
case=$1; shift
fail() { echo "FAIL [$case]: $*" >&2; exit 1; }

case $case in
desktop-entry)
    said=$(desktop-file-validate "$1" 2>&1) || fail "desktop-file-validate refused it: $said"
    [ -z "$said" ] || fail "desktop-file-validate said: $said"
    ;;
metainfo)
    said=$(appstreamcli validate --no-net "$1" 2>&1) || fail "appstreamcli refused it: $said"
    echo "$said"
    newest=$(grep -o '<release version="[^"]*"' "$1" | head -n1 | cut -d'"' -f2)
    [ "$newest" = "$2" ] || fail "its newest release is \"$newest\", the program's version $2"
    ;;
man-pages)
    zorbo=$1 source=$2; shift 2
    for page in "$@"; do
        said=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null) || fail "man could not format $page"
        [ -z "$said" ] || fail "man warns on $(basename "$page"): $said"
    done
    text=$(MANWIDTH=200 LC_ALL=C.UTF-8 man -l "$1" 2>/dev/null)
    options=$(env -u DISPLAY "$zorbo" --help | grep -oE '(^|[ |[])--?[a-z-]+' | grep -oE -- '--?[a-z-]+' | sort -u)
    variables=$( { "$zorbo" --help; grep -rhoE 'getenv\("(TVX|ZORBO)_[A-Z_]+"' \
                   "$source"/app "$source"/platform "$source"/dialog "$source"/engine "$source"/device \
                   "$source"/resources "$source"/tools; } | grep -oE '\b(TVX|ZORBO)_[A-Z_]+' | sort -u)
    for name in $options $variables; do
        grep -qE -- "(^|[^a-zA-Z_-])$name([^a-zA-Z_-]|$)" <<<"$text" || fail "zorbo(1) does not mention $name"
    done
    ;;
*) fail "unknown case" ;;
esac
echo "ok [$case]"
