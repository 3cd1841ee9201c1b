#!/usr/bin/env bash
# What a desktop and a distribution read from Zorbo, checked with their own tools.
#   check.sh desktop-entry FILE           desktop-file-validate, which must say nothing
#   check.sh metainfo FILE VERSION        appstreamcli validate; the newest release is VERSION
#   check.sh man-pages ZORBO SOURCE PAGE...
#                                         man --warnings says nothing on any page, and zorbo(1)
#                                         names every option of --help and every TVX_/ZORBO_
#                                         variable the programs read
#   check.sh lintian SOURCE BUILD OUT     the Debian package of the build tree BUILD, written to OUT:
#                                         lintian shows no error and no warning, and its
#                                         changelog's newest entry is the package's version;
#                                         skipped (77) without lintian or dpkg-deb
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
lintian)
    source=$1 build=$2 out=$3
    for tool in lintian dpkg-deb; do
        command -v $tool >/dev/null || { echo "skipped [$case]: $tool is not installed (scripts/setup --tests installs it)"; exit 77; }
    done
    deb=$("$source/scripts/package" "$out" "$build" | tail -n1)
    [ -s "$deb" ] || fail "scripts/package made no package"
    said=$(lintian --fail-on none "$deb" 2>&1) || fail "lintian could not check the package: $said"
    echo "$said"
    ! grep -qE '^[EW]: ' <<<"$said" || fail "lintian reports errors or warnings"
    version=$(dpkg-deb -f "$deb" Version)
    newest=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/doc/zorbo/changelog.gz | gunzip \
             | dpkg-parsechangelog -l - -S Version) || fail "the package has no readable changelog"
    [ "$newest" = "$version" ] || fail "the changelog's newest entry is \"$newest\", the package's version $version"
    ;;
*) fail "unknown case" ;;
esac
echo "ok [$case]"
