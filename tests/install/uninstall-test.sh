#!/usr/bin/env bash
# larkvane-uninstall, as the README tells a shop to run it: every file the
# install put in place goes and the prefix is left as it was found; the
# shop's own files (database, settings, PIN files) and whatever else shares
# the prefix stay. Usage: uninstall-test.sh <build dir>
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
install() { cmake --install "$build" --prefix "$1" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }; }
uninstall() { "$1/lib/larkvane/larkvane-uninstall" >"$work/uninstall.log" || { cat "$work/uninstall.log"; fail "larkvane-uninstall"; }; }
left() { (cd "$1" && find . -mindepth 1 | sort); }

# A fresh prefix: nothing is left in it.
prefix="$work/fresh prefix"
mkdir "$prefix"
install "$prefix"
[ "$(readlink -f "$prefix/bin/larkvane-extractor")" = "$(readlink -f "$prefix/lib/larkvane/larkvane-extractor")" ] ||
  fail "bin/larkvane-extractor does not lead to the extractor"
uninstall "$prefix"
[ -z "$(left "$prefix")" ] || fail "left behind in a fresh prefix: $(left "$prefix")"

# Installed twice (an update), used by a shop, beside other programs, and
# the prefix moved: only the shop's files and the other programs' stay.
prefix="$work/shared"
mkdir -p "$prefix/bin" "$prefix/share/applications"
echo other >"$prefix/bin/other-tool"
echo other >"$prefix/share/applications/other.desktop"
install "$prefix"
folder="$prefix/lib/larkvane"
"$folder/larkvane-newdb" --folder "$folder" --zav-password zavdemo1 --kovren-password kovren1 >/dev/null
printf '[General]\nSupplierPhone=0800\n' >"$folder/larkvane.ini"
echo "pins" >"$folder/aPins.txt"
install "$prefix"
mv "$prefix" "$work/moved"
prefix="$work/moved"
folder="$prefix/lib/larkvane"
uninstall "$prefix"
expected=$(printf '%s\n' ./bin ./bin/other-tool ./lib ./lib/larkvane ./lib/larkvane/Velmar.accdb \
  ./lib/larkvane/aPins.txt ./lib/larkvane/larkvane.ini ./share ./share/applications ./share/applications/other.desktop)
[ "$(left "$prefix")" = "$expected" ] || fail "after removal: $(left "$prefix")"
grep -q "Kept $folder" "$work/uninstall.log" || fail "the shop is not told which folder was kept"
echo "installed and removed, leaving only what was not installed"
