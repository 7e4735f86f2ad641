#!/usr/bin/env bash
# Installing again over a prefix (an update), as a shop meets it: a file the
# shop changed since the last install (its own logo saved over tools/mtnS.jpg,
# a logo replaced by a link to its own) is kept, the new one goes beside it as
# <name>.new, and the install says so; a file nobody changed is updated. The
# uninstaller then agrees: it removes what the install put in place (the .new
# files too) and keeps the shop's. Usage: update-test.sh <build dir> <source dir>
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
install() {
  cmake --install "$build" --prefix "$1" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "cmake --install"; }
  { echo "\$ cmake --install build --prefix $1"; grep -v -- '^-- ' "$work/install.log" || true; } >>"$work/all.log"
}
said() { grep -qF -- "$1" "$2" || { cat "$2"; fail "not said: $1"; }; }
not_said() { ! grep -qF -- "$1" "$2" || { cat "$2"; fail "said: $1"; }; }
digest() { sha256sum <"$1" | cut -c1-64; }

prefix="$work/shop"
folder="$prefix/lib/larkvane"
install "$prefix"
list="$folder/installed-files"
shipped_mtn=$(digest "$source/data/tools/mtnS.jpg")

# The shop saves its own logo over the MTN one and links the Airtel one to a
# logo of its own; a logo nobody touched is as an earlier version installed it.
printf 'our own logo' >"$folder/tools/mtnS.jpg"
printf 'our airtel logo' >"$work/airtel.jpg"
rm "$folder/tools/airtelS.jpg"
ln -s "$work/airtel.jpg" "$folder/tools/airtelS.jpg"
printf 'the logo of an earlier version' >"$folder/tools/gloS.jpg"
sed -i "s|^file [0-9a-f]* tools/gloS.jpg\$|file $(digest "$folder/tools/gloS.jpg") tools/gloS.jpg|" "$list"
# A shop that made a file exactly what the update brings changed nothing worth keeping.
sed -i "s|^file [0-9a-f]* tools/etisalatS.jpg\$|file $(digest "$source/data/tools/mtnS.jpg") tools/etisalatS.jpg|" "$list"

install "$prefix"
log="$work/install.log"
said "Kept $folder/tools/mtnS.jpg: it was changed after the last install; the new one is $folder/tools/mtnS.jpg.new" "$log"
said "Kept $folder/tools/airtelS.jpg: it was changed after the last install; the new one is $folder/tools/airtelS.jpg.new" "$log"
not_said "Kept $folder/tools/gloS.jpg" "$log"
not_said "Kept $folder/tools/etisalatS.jpg" "$log"
[ "$(cat "$folder/tools/mtnS.jpg")" = 'our own logo' ] || fail "the shop's logo was replaced"
[ "$(readlink "$folder/tools/airtelS.jpg")" = "$work/airtel.jpg" ] || fail "the shop's link was replaced"
[ "$(cat "$work/airtel.jpg")" = 'our airtel logo' ] || fail "the file the shop's link leads to was written"
cmp -s "$folder/tools/mtnS.jpg.new" "$source/data/tools/mtnS.jpg" || fail "mtnS.jpg.new is not the new logo"
cmp -s "$folder/tools/airtelS.jpg.new" "$source/data/tools/airtelS.jpg" || fail "airtelS.jpg.new is not the new logo"
cmp -s "$folder/tools/gloS.jpg" "$source/data/tools/gloS.jpg" || fail "a logo nobody changed was not updated"
[ ! -e "$folder/tools/gloS.jpg.new" ] || fail "a logo nobody changed got a .new beside it"
# The list knows both: the new file by its digest, the shop's by the one installed before.
grep -qx "file $shipped_mtn tools/mtnS.jpg.new" "$list" || fail "installed-files does not list mtnS.jpg.new"
grep -qx "file $shipped_mtn tools/mtnS.jpg" "$list" || fail "installed-files forgot what mtnS.jpg was installed as"

# Another update: still kept, the .new one brought up to date, nothing doubled.
printf 'stale' >"$folder/tools/mtnS.jpg.new"
install "$prefix"
said "Kept $folder/tools/mtnS.jpg: it was changed after the last install" "$work/install.log"
[ "$(cat "$folder/tools/mtnS.jpg")" = 'our own logo' ] || fail "the shop's logo was replaced by the second update"
cmp -s "$folder/tools/mtnS.jpg.new" "$source/data/tools/mtnS.jpg" || fail "the second update left mtnS.jpg.new stale"
[ "$(grep -c ' tools/mtnS.jpg$' "$list")" = 1 ] || fail "installed-files lists mtnS.jpg more than once"

# The uninstaller agrees with the install.
"$folder/larkvane-uninstall" >"$work/uninstall.log" || { cat "$work/uninstall.log"; fail "larkvane-uninstall"; }
{ echo "\$ $folder/larkvane-uninstall"; cat "$work/uninstall.log"; } >>"$work/all.log"
said "Kept $folder/tools/mtnS.jpg: it was changed after it was installed." "$work/uninstall.log"
said "Removed $folder/tools/mtnS.jpg.new" "$work/uninstall.log"
said "Removed $folder/tools/airtelS.jpg.new" "$work/uninstall.log"
left=$(cd "$prefix" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./lib ./lib/larkvane ./lib/larkvane/tools ./lib/larkvane/tools/airtelS.jpg ./lib/larkvane/tools/mtnS.jpg " ] ||
  fail "after removal the prefix holds: $left"
# What the shop was told, step by step.
sed "s|$work|<work>|g" "$work/all.log"
echo "updated over the shop's changes, keeping them, and removed again"
