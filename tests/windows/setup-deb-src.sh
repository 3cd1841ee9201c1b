#!/usr/bin/env bash
# scripts/setup --windows gives apt source entries for the suites it uses, and only when it has
# none. Each case is a fresh apt configuration folder (SETUP_APT_ETC); apt reads the result
# with its own lists folder, so this machine's apt is left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL [setup-deb-src: $case]: $*" >&2; exit 1; }

deb822='# a comment apt keeps to itself
Types: deb
# http://snapshot.example/archive/debian/20250520T000000Z
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
'
one_line_src=$'deb http://deb.debian.org/debian bookworm main\ndeb-src http://deb.debian.org/debian bookworm main\n'
one_line='deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main contrib # comment
deb http://deb.debian.org/debian-security bookworm-security main
# deb-src http://deb.debian.org/debian bookworm main
'
backports='deb http://deb.debian.org/debian bookworm-backports main
'
sources_only='Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
'

# The source indexes apt would fetch for the configuration in $1, one "URI suite component" a line.
source_indexes() {
  local said
  mkdir -p "$1/lists/partial"
  said=$(apt-get -o Dir::Etc="$1" -o Dir::Etc::SourceList="$1/sources.list" \
                 -o Dir::Etc::SourceParts="$1/sources.list.d" -o Dir::State::Lists="$1/lists" \
                 --print-uris update 2>&1) || fail "apt cannot read the configuration: $said"
  sed -n "s|^'\(.*\)/dists/\([^/]*\)/\([^/]*\)/source/Sources.*|\1 \2 \3|p" <<<"$said" | sort -u
}

# case | debian.sources | sources.list | debian-src.sources | source indexes apt must then have
# (empty: the script must write nothing)
while IFS='|' read -r case sources list src expected; do
  [ -n "$case" ] || continue
  etc=$tmp/$case
  mkdir -p "$etc/sources.list.d"
  [ -z "$sources" ] || printf '%s' "${!sources}" >"$etc/sources.list.d/debian.sources"
  [ -z "$list" ] || printf '%s' "${!list}" >"$etc/sources.list"
  [ -z "$src" ] || printf '%s' "${!src}" >"$etc/sources.list.d/debian-src.sources"
  before=$(source_indexes "$etc")
  SETUP_APT_ETC=$etc "$root/scripts/setup" --windows >"$tmp/$case.out" 2>&1 ||
    fail "setup failed: $(cat "$tmp/$case.out")"
  written=$etc/sources.list.d/zorbo-deb-src.sources
  if [ -z "$expected" ]; then
    [ ! -e "$written" ] || fail "it wrote $written although a source entry existed"
    [ "$(source_indexes "$etc")" = "$before" ] || fail "apt's source indexes changed"
  else
    [ -f "$written" ] || fail "no $written"
    got=$(source_indexes "$etc" | tr '\n' ',')
    [ "$got" = "$expected" ] || fail "apt would fetch the source indexes [$got], not [$expected]"
    # A second run finds the entries it wrote and changes nothing.
    cp "$written" "$tmp/first"
    SETUP_APT_ETC=$etc "$root/scripts/setup" --windows >/dev/null 2>&1 || fail "the second run failed"
    cmp -s "$written" "$tmp/first" || fail "the second run changed $written"
  fi
done <<'CASES'
deb822|deb822|||http://deb.debian.org/debian bookworm contrib,http://deb.debian.org/debian bookworm main,http://deb.debian.org/debian bookworm-updates contrib,http://deb.debian.org/debian bookworm-updates main,http://deb.debian.org/debian-security bookworm-security main,
one-line||one_line||http://deb.debian.org/debian bookworm contrib,http://deb.debian.org/debian bookworm main,http://deb.debian.org/debian-security bookworm-security main,
both|deb822|backports||http://deb.debian.org/debian bookworm contrib,http://deb.debian.org/debian bookworm main,http://deb.debian.org/debian bookworm-backports main,http://deb.debian.org/debian bookworm-updates contrib,http://deb.debian.org/debian bookworm-updates main,http://deb.debian.org/debian-security bookworm-security main,
has-deb822-src|deb822||sources_only|
has-one-line-src||one_line_src||
CASES

# No binary entry at all: a clear message, and nothing written.
case=empty
mkdir -p "$tmp/empty/sources.list.d"
if SETUP_APT_ETC=$tmp/empty "$root/scripts/setup" --windows >"$tmp/empty.out" 2>&1; then
  fail "setup succeeded with no apt entries"
fi
grep -q "no deb entries" "$tmp/empty.out" || fail "unclear message: $(cat "$tmp/empty.out")"
[ ! -e "$tmp/empty/sources.list.d/zorbo-deb-src.sources" ] || fail "it wrote a file"
echo "setup-deb-src: all cases passed"
