#!/usr/bin/env bash
# Zorbo's Windows packages as a user gets them: scripts/package-windows builds them, then
#   the zip     holds one folder with the programs, the effect project, the font, README.txt and
#               every licence; its programs import only Windows' DLLs and carry the version
#               and the icon; its text files end their lines with CRLF (the repository's keep
#               LF), and README.txt says how each form is removed
#   the setup   shows Zorbo's licence on the page after its welcome, before anything is
#               installed; installs silently (/S) into a fresh Wine prefix: the files, the Start-menu
#               shortcut and the uninstall entry; the uninstaller that entry names removes
#               every file, folder, shortcut and registry key it made, leaves a file the user
#               added in its folder, and removes nothing while Zorbo runs
#   check.sh [OUTDIR [BUILD_TREE]]   OUTDIR: default build-windows-package under the checkout;
#                                    BUILD_TREE: an already-built Windows tree to package
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
fail() { echo "FAIL [windows-package]: $*" >&2; exit 1; }

# The installer started as a user starts it: its welcome page, then Next: the licence page, its
# text Zorbo's LICENSE; then it is ended. window-texts.exe reads the pages through Windows.
licence_page() {
    local setup=$1 expected=$2 version=$3 texts=$4
    local title="Zorbo $version Setup" page="" licence
    wine "$setup" >/dev/null 2>&1 &
    # Pages are read until one holds the button wanted (the window and each page take a moment).
    page_with() {   # BUTTON
        for _ in $(seq 150); do
            page=$(wine "$texts" "$title" 2>/dev/null | tr -d '\r') || true
            grep -qxF "Button	$1" <<<"$page" && return 0
            sleep 0.2
        done
        fail "the installer showed no page with the button \"$1\"; last seen: $page"
    }
    page_with "&Next >"
    grep -qi "licen" <<<"$page" && fail "the welcome page already speaks of the licence: $page"
    wine "$texts" "$title" click "&Next >" >/dev/null 2>&1 || fail "no Next button on the welcome page"
    page_with "I &Agree"
    licence=$(sed 's/\r$//' "$expected/LICENSE.txt" | awk '{ printf "%s\\n", $0 }')
    grep -qF "	$licence" <<<"$page" || grep -qF "	${licence%\\n}" <<<"$page" ||
        fail "the licence page does not show LICENSE.txt: $page"
    echo "the installer's second page is the licence, Zorbo's LICENSE, with I Agree"
    wineserver -k 2>/dev/null || true
    wineserver -w
}

# Installs and uninstalls twice in a fresh prefix, the second time with a file of the user's
# left in the install folder: check.sh --install SETUP FOLDER VERSION WINDOW_TEXTS under a
# display, FOLDER the unpacked zip's.
install_rounds() {
    local setup=$1 expected=$2 version=$3 texts=$4
    export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    WINEPREFIX=$(mktemp -d /tmp/zorbo-package-wine.XXXXXX)
    trap 'wineserver -k 2>/dev/null || true; rm -rf "$WINEPREFIX" "$WINEPREFIX".before "$WINEPREFIX".after "$WINEPREFIX".stdin' EXIT
    wineboot -i >/dev/null 2>&1 && wineserver -w || fail "wineboot could not make a prefix"
    licence_page "$setup" "$expected" "$version" "$texts"
    local c=$WINEPREFIX/drive_c
    snapshot() { find "$c" -path "$c/users/*/Temp" -prune -o -print | LC_ALL=C sort; }
    snapshot >"$WINEPREFIX.before"
    local key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorbo'
    local added appdata dir_win dir entry lnk said uninstall left rel
    appdata=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')

    for added in "" notes.txt; do
        # The installer's process does all the work: it has finished when wine returns.
        wine "$setup" /S >/dev/null 2>&1 || fail "the installer failed: $(wine --version)"
        dir_win=$(wine reg query "$key" /v InstallLocation 2>/dev/null | tr -d '\r' |
                  sed -n 's/^ *InstallLocation *REG_SZ *//p')
        [ -n "$dir_win" ] || fail "no uninstall entry $key after installing"
        [ "$dir_win" = "$appdata\\Programs\\Zorbo" ] || fail "installed in $dir_win, not in $appdata\\Programs\\Zorbo"
        dir=$(winepath -u "$dir_win" 2>/dev/null)
        diff -r -x uninstall.exe "$expected" "$dir" >&2 || fail "the installed files are not the zip's"
        [ -f "$dir/uninstall.exe" ] || fail "no uninstall.exe"

        entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r')
        local quoted=${dir_win//\\/\\\\}
        for value in "DisplayName *REG_SZ *Zorbo" "DisplayVersion *REG_SZ *$version" \
                     "Publisher *REG_SZ *The Zorbo developers" "DisplayIcon *REG_SZ *$quoted\\\\zorbo.exe,0" \
                     "UninstallString *REG_SZ *\"$quoted\\\\uninstall.exe\"" \
                     "QuietUninstallString *REG_SZ *\"$quoted\\\\uninstall.exe\" /S"; do
            grep -qE "^ *$value\$" <<<"$entry" || fail "the uninstall entry lacks /$value/: $entry"
        done

        lnk=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\\Microsoft\\Windows\\Start Menu\\Programs\\Zorbo.lnk" 2>/dev/null)
        [ -f "$lnk" ] || fail "no Start-menu shortcut $lnk"
        said=$(python3 "$here/shortcut.py" "$lnk") || fail "cannot read the shortcut $lnk"
        [ "$said" = "target=$dir_win\\zorbo.exe
workdir=$dir_win
icon=$dir_win\\zorbo.exe,0" ] || fail "the shortcut is not Zorbo's: $said"

        said=$(wine "$dir_win\\zorbo.exe" --version 2>/dev/null | tr -d '\r') || true
        [ "$said" = "zorbo $version" ] || fail "the installed zorbo.exe --version said \"$said\""

        if [ -z "$added" ]; then
            # While Zorbo runs, the uninstaller removes nothing, says so and stops (exit code 2).
            # zorbo-script waits for its script on standard input meanwhile; the uninstaller runs
            # in place (_?=) so that wine returns when it ends.
            mkfifo "$WINEPREFIX.stdin"
            wine "$dir_win\\zorbo-script.exe" <"$WINEPREFIX.stdin" >/dev/null 2>&1 &
            local running=$! status=0
            exec 3>"$WINEPREFIX.stdin"
            # Wine's loader becomes the program, command line and all.
            for _ in $(seq 100); do
                grep -qF zorbo-script.exe "/proc/$running/cmdline" 2>/dev/null && break
                sleep 0.1
            done
            sleep 1
            wine "$dir_win\\uninstall.exe" /S "_?=$dir_win" >/dev/null 2>&1 || status=$?
            exec 3>&-
            wait "$running" || true
            rm -f "$WINEPREFIX.stdin"
            [ $status -eq 2 ] || fail "with Zorbo running, the uninstaller ended with $status, not 2 (stopped)"
            diff -r -x uninstall.exe "$expected" "$dir" >&2 || fail "with Zorbo running, the uninstaller removed files"
            wine reg query "$key" >/dev/null 2>&1 || fail "with Zorbo running, the uninstaller removed its entry"
            echo "with Zorbo running, the uninstaller stopped and removed nothing"
        else
            echo "the user's" >"$dir/$added"
        fi
        uninstall=$(wine reg query "$key" /v UninstallString 2>/dev/null | tr -d '\r' |
                    sed -n 's/^ *UninstallString *REG_SZ *"\(.*\)"$/\1/p')
        # The uninstaller copies itself to Temp, starts the copy and returns: wait for every process.
        wine "$uninstall" /S >/dev/null 2>&1 || fail "the uninstaller failed"
        wineserver -w
        ! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is still there"
        snapshot >"$WINEPREFIX.after"
        left=$(diff "$WINEPREFIX.before" "$WINEPREFIX.after" | sed -n "s|^> $c/||p") || true
        if [ -z "$added" ]; then
            [ -z "$left" ] || fail "the uninstaller left: $left"
            echo "installed and uninstalled: nothing left"
        else
            rel=${dir_win#?:\\}
            rel=${rel//\\//}
            [ "$left" = "${rel%/*}
$rel
$rel/$added" ] || fail "with a file of the user's in the folder, the uninstaller left: $left (wanted that file and its folders)"
            echo "installed and uninstalled with $added added: that file and its folders stay"
        fi
    done
}

if [ "${1:-}" = --install ]; then
    shift
    install_rounds "$@"
    exit 0
fi

out=${1:-$root/build-windows-package}
mkdir -p "$out"
log=$out/package-windows.log
start=$SECONDS
status=0
"$root/scripts/package-windows" "$out" ${2:+"$2"} >"$log" 2>&1 || status=$?
if [ $status -eq 3 ]; then
    echo "SKIP [windows-package]: $(tail -n 1 "$log")"
    exit 0
fi
[ $status -eq 0 ] || { tail -n 30 "$log" >&2; fail "scripts/package-windows failed"; }
zip=$(sed -n 's/^\(.*\.zip\) (\([0-9]*\) bytes)$/\1/p' "$log")
setup=$(sed -n 's/^\(.*-setup\.exe\) (\([0-9]*\) bytes)$/\1/p' "$log")
[ -f "$zip" ] && [ -f "$setup" ] || fail "scripts/package-windows named no zip and installer: $(cat "$log")"
echo "packaged in $((SECONDS - start)) s: $(tail -n 2 "$log" | tr '\n' ' ')"
name=$(basename "$zip" .zip)
version=${name#zorbo-}; version=${version%-windows-x64}
[[ $name == zorbo-*-windows-x64 && $(basename "$setup") == "$name-setup.exe" ]] || fail "unexpected names $zip $setup"

# The zip: one folder, and in it exactly these files (and the licences' folders).
unpacked=$out/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked"
(cd "$unpacked" && unzip -q "$zip") || fail "unzip cannot read $zip"
[ "$(ls "$unpacked")" = "$name" ] || fail "the zip holds $(ls "$unpacked"), not one folder $name"
folder=$unpacked/$name
expected="DejaVuSans.ttf LICENSE.txt README.txt zorbo-script.exe zorbo.exe zorbo.tvp"
[ "$(cd "$folder" && find . -maxdepth 1 -type f -printf '%P\n' | LC_ALL=C sort | xargs)" = "$expected" ] ||
    fail "the folder holds $(ls "$folder" | xargs), wanted $expected and licenses"
cmp -s "$folder/zorbo.tvp" "$root/zorbo.tvp" || fail "zorbo.tvp is not the repository's"
cmp -s "$folder/DejaVuSans.ttf" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf || fail "the font is not Debian's DejaVu Sans"
# Text for Windows: every line of every text to read (README.txt, LICENSE.txt, the licences) ends
# in CRLF, converted from the repository's LF. zorbo.tvp is the program's, as above.
for f in "$root/LICENSE" "$root/packaging/windows/README.txt"; do
    ! grep -q $'\r' "$f" || fail "$f has CR line endings in the repository"
done
documents=0
while read -r f; do
    grep -Iq . "$f" || fail "${f#"$folder"/} is not text"
    lf=$(grep -c -v $'\r$' "$f") || true
    [ "$lf" = 0 ] || fail "${f#"$folder"/} has $lf lines without CRLF"
    documents=$((documents + 1))
done < <(find "$folder/README.txt" "$folder/LICENSE.txt" "$folder/licenses" -type f)
sed 's/$/\r/' "$root/LICENSE" | cmp -s - "$folder/LICENSE.txt" || fail "LICENSE.txt is not Zorbo's LICENSE with CRLF"
grep -q "Zorbo $version for Windows" "$folder/README.txt" || fail "README.txt does not name version $version"
# How each form is removed, in the README that both forms hold.
removing=$(tr -d '\r' <"$folder/README.txt" | sed -n '/^Removing Zorbo$/,/^$/p' | tr '\n' ' ')
for said in "Installed by the setup program: open Settings, Apps, Installed apps" "or run uninstall.exe" \
            "The portable folder: close Zorbo and delete the folder"; do
    grep -qF "$said" <<<"$removing" || fail "README.txt's \"Removing Zorbo\" does not say \"$said\": $removing"
done
echo "text files: $documents, each line ending in CRLF; README.txt says how the installed and the portable Zorbo are removed"
# Each licence folder, and a phrase its text must hold.
while read -r dir phrase; do
    [ -d "$folder/licenses/$dir" ] || fail "no licenses/$dir"
    grep -rqiF -- "$phrase" "$folder/licenses/$dir" || fail "licenses/$dir does not say \"$phrase\""
done <<'LICENCES'
SDL2 Simple DirectMedia Layer
SDL2_ttf SDL_ttf
freetype FreeType Project LICENSE
harfbuzz HarfBuzz is licensed under the so-called "Old MIT" license
libpng PNG Reference Library License
zlib Jean-loup Gailly and Mark Adler
gcc-runtime GCC RUNTIME LIBRARY EXCEPTION
mingw-w64-runtime mingw-w64-libraries/winpthreads
tomlplusplus Mark Gillard
dejavu-fonts Bitstream Vera
LICENCES
[ "$(ls "$folder/licenses" | wc -l)" -eq 10 ] || fail "licenses holds $(ls "$folder/licenses" | xargs), not the ten expected"

"$root/scripts/windows-imports" "$folder"/*.exe || fail "a program needs a DLL that Windows lacks"
IFS=. read -r major minor patch <<<"$version"
for program in zorbo zorbo-script; do
    rc=$(x86_64-w64-mingw32-windres -i "$folder/$program.exe" -O rc 2>/dev/null) || fail "windres cannot read $program.exe's resources"
    for line in "FILEVERSION $major, $minor, $patch, 0" "VALUE \"FileVersion\", \"$version\"" \
                "VALUE \"ProductVersion\", \"$version\"" "VALUE \"OriginalFilename\", \"$program.exe\"" \
                "Type: group icon" "Name: 128."; do
        grep -qF -- "$line" <<<"$rc" || fail "$program.exe's resources lack $line"
    done
    ! x86_64-w64-mingw32-objdump -h "$folder/$program.exe" | grep -q '\.debug' || fail "$program.exe is not stripped"
done

command -v Xvfb >/dev/null || fail "Xvfb is missing (scripts/setup)"
x86_64-w64-mingw32-gcc-posix -O2 -Wall -Werror -o "$out/window-texts.exe" "$here/window-texts.c" ||
    fail "window-texts.c does not build"
start=$SECONDS
"$root/scripts/lib/xvfb.sh" -screen 0 1280x1024x24 -- "$0" --install "$setup" "$folder" "$version" "$out/window-texts.exe" || exit 1
echo "windows-package: $(basename "$zip") $(stat -c %s "$zip") bytes, $(basename "$setup") $(stat -c %s "$setup") bytes; Wine rounds in $((SECONDS - start)) s"
