#!/usr/bin/env bash
# Installing again over a prefix (an update), as a shop meets it: a file the
# shop changed since the last install (its own logo saved over tools/mtnS.jpg,
# a logo replaced by a link to its own), a command the shop pointed at a
# wrapper of its own, and a command or desktop entry of another program that
# was there before the first install are kept; the new one goes beside it as
# <name>.new, and the install says so; a file nobody changed is updated. The
# uninstaller then agrees: it removes what the install put in place (the .new
# files too) and keeps the rest. Versioned prefixes behind a link each keep
# their own places. Usage: update-test.sh <source dir>
set -euo pipefail
source=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$source/tests/install/install-lib.sh"

prefix="$work/shop"
folder="$prefix/lib/larkvane"
install "$prefix"
list="$folder/installed-files"
shipped_mtn=$(digest "$source/data/tools/mtnS.jpg")

# The shop saves its own logo over the MTN one, links the Airtel one to a
# logo of its own and points `larkvane` at a wrapper of its own; a logo
# nobody touched is as an earlier version installed it.
printf 'our own logo' >"$folder/tools/mtnS.jpg"
printf 'our airtel logo' >"$work/airtel.jpg"
rm "$folder/tools/airtelS.jpg"
ln -s "$work/airtel.jpg" "$folder/tools/airtelS.jpg"
printf '#!/bin/sh\nexec %s "$@"\n' "$folder/Larkvane" >"$prefix/bin/shop-larkvane"
ln -sfn shop-larkvane "$prefix/bin/larkvane"
printf 'the logo of an earlier version' >"$folder/tools/gloS.jpg"
sed -i "s|^file [0-9a-f]* tools/gloS.jpg\$|file $(digest "$folder/tools/gloS.jpg") tools/gloS.jpg|" "$list"
# A shop that made a file exactly what the update brings changed nothing worth keeping.
printf 'an earlier animation' >"$work/fc.avi"
sed -i "s|^file [0-9a-f]* fc.avi\$|file $(digest "$work/fc.avi") fc.avi|" "$list"

install "$prefix"
log="$work/install.log"
said "Kept $folder/tools/mtnS.jpg: it was changed after the last install; the new one is $folder/tools/mtnS.jpg.new" "$log"
said "Kept $folder/tools/airtelS.jpg: a link was put in its place after the last install; the new one is $folder/tools/airtelS.jpg.new" "$log"
said "Kept $prefix/bin/larkvane: a link was put in its place after the last install; the new one is $prefix/bin/larkvane.new" "$log"
not_said "Kept $folder/tools/gloS.jpg" "$log"
not_said "Kept $folder/fc.avi" "$log"
not_said "Kept $prefix/bin/larkvane-extractor" "$log"
[ "$(cat "$folder/tools/mtnS.jpg")" = 'our own logo' ] || fail "the shop's logo was replaced"
[ "$(readlink "$folder/tools/airtelS.jpg")" = "$work/airtel.jpg" ] || fail "the shop's link was replaced"
[ "$(cat "$work/airtel.jpg")" = 'our airtel logo' ] || fail "the file the shop's link leads to was written"
[ "$(readlink "$prefix/bin/larkvane")" = shop-larkvane ] || fail "the shop's command was reset"
[ "$(readlink "$prefix/bin/larkvane.new")" = ../lib/larkvane/Larkvane ] || fail "bin/larkvane.new is not the new command"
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
uninstall "$folder"
said "Kept $folder/tools/mtnS.jpg: it was changed after it was installed."
said "Kept $prefix/bin/larkvane: it leads to shop-larkvane, not where the install made it lead."
said "Removed $folder/tools/mtnS.jpg.new"
said "Removed $folder/tools/airtelS.jpg.new"
said "Removed $prefix/bin/larkvane.new"
expect_left "$prefix" ./bin ./bin/larkvane ./bin/shop-larkvane ./lib ./lib/larkvane ./lib/larkvane/tools \
  ./lib/larkvane/tools/airtelS.jpg ./lib/larkvane/tools/mtnS.jpg

# Another program's command and desktop entry, there before Larkvane was
# first installed: kept, never written, and never removed.
prefix="$work/shared"
mkdir -p "$prefix/bin" "$prefix/share/applications"
echo 'another larkvane' >"$prefix/bin/larkvane"
chmod +x "$prefix/bin/larkvane"
echo '[Desktop Entry]' >"$prefix/share/applications/larkvane.desktop"
ln -s /nowhere "$prefix/bin/larkvane-extractor"
install "$prefix"
folder="$prefix/lib/larkvane"
for f in bin/larkvane bin/larkvane-extractor share/applications/larkvane.desktop; do
  said "Kept $prefix/$f: it was there before Larkvane was installed, so it is another program's or the shop's; the new one is $prefix/$f.new" \
    "$work/install.log"
done
[ "$(cat "$prefix/bin/larkvane")" = 'another larkvane' ] || fail "another program's command was written over"
[ "$(cat "$prefix/share/applications/larkvane.desktop")" = '[Desktop Entry]' ] || fail "another program's desktop entry was written over"
[ "$(readlink "$prefix/bin/larkvane-extractor")" = /nowhere ] || fail "another program's link was replaced"
install "$prefix"
[ "$(cat "$prefix/bin/larkvane")" = 'another larkvane' ] || fail "an update wrote over another program's command"
uninstall "$folder"
expect_left "$prefix" ./bin ./bin/larkvane ./bin/larkvane-extractor ./share ./share/applications \
  ./share/applications/larkvane.desktop
! grep -qxF "Removed $prefix/bin/larkvane" "$work/uninstall.log" || fail "another program's command was removed"
said "Removed $prefix/bin/larkvane.new"

# Versioned prefixes behind a link: `current` leads to v1, install; to v2,
# install; v1 removed. Each install's places are those it was made in, so
# v1 goes whole and v2 stays whole.
mkdir -p "$work/opt/v1" "$work/opt/v2"
ln -s v1 "$work/opt/current"
install "$work/opt/current"
grep -qx "installed-into=$work/opt/v1" "$work/opt/v1/lib/larkvane/installed-files" || fail "v1 was not recorded as v1"
grep -qx "Exec=\"$work/opt/current/lib/larkvane/Larkvane\"" "$work/opt/v1/share/applications/larkvane.desktop" ||
  fail "the desktop entry does not start the program through current"
ln -sfn v2 "$work/opt/current"
install "$work/opt/current"
v2_before=$(left "$work/opt/v2")
uninstall "$work/opt/v1/lib/larkvane"
not_said "Another install"
not_said "moved or copied"
expect_left "$work/opt/v1"
[ "$(left "$work/opt/v2")" = "$v2_before" ] || fail "removing v1 changed v2: $(left "$work/opt/v2")"

show_all
echo "updated over the shop's changes and other programs' files, keeping them, and removed again"
