#!/usr/bin/env bash
# `cmake --install` of the whole program into a fresh prefix, then the
# installed program started the way the desktop starts it: from the Exec line
# of its desktop entry, on a screen of its own (Xvfb), with a database made by
# the installed larkvane-newdb. The install's rules (what an update keeps,
# what the uninstall removes) are tested apart, on stand-ins.
# Usage: install-test.sh <build dir> <source dir>
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix="$work/prefix with space"
unset LARKVANE_SHOP_FOLDER  # the shop's files beside the program
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
folder="$prefix/lib/larkvane"

# The whole program folder, and nothing that belongs to a shop or a demo.
for f in Larkvane libQuennToolbar.so larkvane-newdb larkvane-extractor fc.avi ZAVPellarineManual.pdf \
         tools/mtnS.jpg tools/airtelS.jpg tools/etisalatS.jpg tools/gloS.jpg tools/visafoneS.jpg tools/starcommsS.jpg; do
  [ -f "$folder/$f" ] || fail "$f is not in the program folder"
done
for f in Larkvane larkvane-newdb larkvane-extractor; do [ -x "$folder/$f" ] || fail "$f cannot be run"; done
for f in Velmar.accdb larkvane.ini pins shop-folder; do [ ! -e "$folder/$f" ] || fail "$f was installed"; done
# Programs and the toolbar library are stripped: a shop needs no debugging information.
for f in Larkvane larkvane-newdb larkvane-extractor libQuennToolbar.so; do
  sections=$(readelf -SW "$folder/$f") || fail "$f is no program or library"
  ! grep -Eq '\.(debug_info|symtab) ' <<<"$sections" || fail "$f is not stripped"
done
[ -w "$folder" ] || fail "the program folder cannot be written by the user who installed it"
[ "$(readlink -f "$prefix/bin/larkvane")" = "$(readlink -f "$folder/Larkvane")" ] || fail "bin/larkvane does not lead to the program"
[ "$(readlink -f "$prefix/bin/larkvane-extractor")" = "$(readlink -f "$folder/larkvane-extractor")" ] || fail "bin/larkvane-extractor does not lead to the extractor"
[ -x "$folder/larkvane-uninstall" ] || fail "larkvane-uninstall is not in the program folder"

entry="$prefix/share/applications/larkvane.desktop"
[ -f "$entry" ] || fail "no desktop entry"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
fi
grep -qx 'Icon=larkvane' "$entry" || fail "the desktop entry names no icon"
if [ -f "$source/data/icons/larkvane.svg" ]; then
  [ -f "$prefix/share/icons/hicolor/scalable/apps/larkvane.svg" ] || fail "the icon is not in the icon theme"
fi
exec_line=$(sed -n 's/^Exec=//p' "$entry")
program=$(eval "printf '%s' $exec_line")  # the one quoted path of the Exec line
[ "$program" = "$folder/Larkvane" ] || fail "Exec starts '$program', not the installed program"

"$folder/larkvane-newdb" --zav-password zavdemo1 --kovren-password kovren1 \
  --company "Demo Airtime Ventures" --location "Ikeja, Lagos" >/dev/null || fail "the installed larkvane-newdb"
[ -f "$folder/Velmar.accdb" ] || fail "larkvane-newdb did not make the database beside the program"

for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || fail "$tool is missing (scripts/deps installs it)"; done
Xvfb -displayfd 9 -screen 0 1366x768x24 -nolisten tcp 9>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")" HOME="$work/home" QT_QPA_PLATFORM=xcb
mkdir -p "$HOME"

# The id of the program's window with this exact title, waiting up to $2 seconds.
window() {
  local id
  for _ in $(seq $(($2 * 5))); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1) || true
    [ -n "$id" ] && { printf '%s' "$id"; return; }
    sleep 0.2
  done
}
start() {
  "$program" >>"$work/program.log" 2>&1 &
  pids+=($!)
  program_pid=$!
}
stop() {
  kill "$program_pid" 2>/dev/null || true
  wait "$program_pid" 2>/dev/null || true
}
shown() { [ -n "$1" ] || { cat "$work/program.log" >&2; fail "$2 did not show"; }; }

# First start: the agreement. Choosing "I Agree" and Agree records it and
# opens the main window with the login over it.
start
agreement=$(window 'End User License Agreement :: QVX' 30)
shown "$agreement" "the agreement"
xdotool mousemove --window "$agreement" 20 340 click 1    # I Agree
sleep 0.3
xdotool mousemove --window "$agreement" 368 380 click 1   # Agree
shown "$(window 'Log in :: Larkvane' 15)" "the login after the agreement"
stop

# Second start: the splash runs its ten seconds, finds the support files
# beside the installed program and shows the login, not the first-run window.
start
shown "$(window 'Log in :: Larkvane' 40)" "the login after the splash"
[ -z "$(xdotool search --onlyvisible --name '^Initializing System :: QVX$' 2>/dev/null || true)" ] ||
  fail "the program did not find its support files"
stop
echo "installed, validated and started from $folder"
